#include <curl/curl.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>
#include <optional>

#include "ai/http_post.hpp"

namespace tessaro::service::ai {
namespace {

// A reply larger than this is not an answer we can use; stops a runaway body.
constexpr size_t kMaxReplyBytes = 64 * 1024 * 1024;

struct EasyFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks of one transfer share.
struct Exchange {
  explicit Exchange(const HttpPostRequest& request)
      : private_network_allowed(request.private_network_allowed),
        pace(request.low_speed),
        on_body(request.on_body),
        idle_timeout(request.idle_timeout),
        last_bytes(ReplyPace::Clock::now()) {}

  bool private_network_allowed;
  ReplyPace pace;
  const std::function<bool(std::string_view)>& on_body;
  std::chrono::milliseconds idle_timeout;
  ReplyPace::Clock::time_point last_bytes;
  CURL* handle = nullptr;
  bool cut_off_slow = false;
  bool cut_off_idle = false;
  bool reader_stopped = false;  // on_body asked to stop
  std::string body;
  std::optional<std::pair<std::string, NetworkKind>> refused;  // the first refused address
};

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* exchange = static_cast<Exchange*>(target);
  const size_t bytes = size * count;
  const auto now = ReplyPace::Clock::now();
  exchange->last_bytes = now;
  exchange->pace.received({data, bytes}, now);
  if (exchange->on_body) {
    long status = 0;
    curl_easy_getinfo(exchange->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
      if (exchange->on_body({data, bytes})) return bytes;
      exchange->reader_stopped = true;
      return 0;  // aborts the transfer
    }
  }
  if (exchange->body.size() + bytes > kMaxReplyBytes) return 0;  // aborts the transfer
  exchange->body.append(data, bytes);
  return bytes;
}

// Called about once a second while the transfer runs, also when nothing arrives.
int watch_pace(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(target);
  const auto now = ReplyPace::Clock::now();
  if (exchange->idle_timeout.count() > 0 && now - exchange->last_bytes >= exchange->idle_timeout) {
    exchange->cut_off_idle = true;
    return 1;  // aborts the transfer
  }
  if (!exchange->pace.too_slow(now)) return 0;
  exchange->cut_off_slow = true;
  return 1;  // aborts the transfer
}

// Judges every address libcurl is about to connect to, after it resolved the name, so a name
// that resolves to a private address (or changes its answer between look-ups) is caught too.
curl_socket_t open_socket(void* target, curlsocktype purpose, curl_sockaddr* address) {
  auto* exchange = static_cast<Exchange*>(target);
  const auto* socket_address = &address->addr;
  if (purpose == CURLSOCKTYPE_IPCXN && !exchange->private_network_allowed) {
    const auto kind = classify_socket_address(socket_address, address->addrlen);
    if (kind != NetworkKind::public_internet) {
      if (!exchange->refused) {
        exchange->refused.emplace(socket_address_text(socket_address, address->addrlen),
                                  kind.value_or(NetworkKind::multicast_or_reserved));
      }
      return CURL_SOCKET_BAD;
    }
  }
  // Close-on-exec: a child process started elsewhere in the program must not inherit it.
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

HttpPostResult::Transport classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpPostResult::Transport::timed_out;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return HttpPostResult::Transport::unreachable;
    default:
      return HttpPostResult::Transport::failed;
  }
}

}  // namespace

HttpPostResult http_post(const HttpPostRequest& request) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  HttpPostResult result;
  Exchange exchange(request);
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) {
    result.transport = HttpPostResult::Transport::failed;
    result.transport_detail = "libcurl could not start";
    return result;
  }
  std::unique_ptr<curl_slist, ListFree> headers;
  auto add_header = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      headers.release();
      headers.reset(grown);
    }
  };
  add_header("Content-Type: application/json");
  add_header("Accept: " + request.accept);
  add_header("Expect:");  // no 100-continue round trip for large bodies
  for (const auto& [name, value] : request.headers) add_header(name + ": " + value);

  char error[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  exchange.handle = handle;
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POST, 1L);
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                   static_cast<curl_off_t>(request.body.size()));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watch_pace);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK && exchange.reader_stopped) {
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
  }
  if (code != CURLE_OK) {
    result.transport = classify(code);
    result.transport_detail = error[0] != '\0' ? error : curl_easy_strerror(code);
    if (exchange.cut_off_slow) result.transport = HttpPostResult::Transport::too_slow;
    if (exchange.cut_off_idle) {
      result.transport = HttpPostResult::Transport::timed_out;
      result.transport_detail = "idle";
    }
    if (exchange.refused) {
      result.transport = HttpPostResult::Transport::address_refused;
      result.refused_address = exchange.refused->first;
      result.refused_kind = exchange.refused->second;
    }
    return result;
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(exchange.body);
  return result;
}

}  // namespace tessaro::service::ai
