#include <curl/curl.h>
#include <sys/socket.h>

#include <memory>
#include <mutex>
#include <optional>

#include "ai/http_get.hpp"

namespace tessaro::service::ai {
namespace {

struct EasyFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Exchange {
  bool private_network_allowed = false;
  size_t max_bytes = 0;
  bool too_large = false;
  std::string body;
  std::optional<std::pair<std::string, NetworkKind>> refused;  // the first refused address
};

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* exchange = static_cast<Exchange*>(target);
  const size_t bytes = size * count;
  if (exchange->body.size() + bytes > exchange->max_bytes) {
    exchange->too_large = true;
    return 0;  // aborts the transfer
  }
  exchange->body.append(data, bytes);
  return bytes;
}

// Judged on every address about to be connected to, after name resolution, as for the POST.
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
  return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

HttpGetResult::Transport classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return HttpGetResult::Transport::timed_out;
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
      return HttpGetResult::Transport::unreachable;
    default:
      return HttpGetResult::Transport::failed;
  }
}

}  // namespace

HttpGetResult http_get(const HttpGetRequest& request) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  HttpGetResult result;
  Exchange exchange;
  exchange.private_network_allowed = request.private_network_allowed;
  exchange.max_bytes = request.max_reply_bytes;
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) {
    result.transport = HttpGetResult::Transport::failed;
    result.transport_detail = "libcurl could not start";
    return result;
  }
  std::unique_ptr<curl_slist, ListFree> headers;
  const auto add_header = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      headers.release();
      headers.reset(grown);
    }
  };
  add_header("Accept: application/json");
  for (const auto& [name, value] : request.headers) add_header(name + ": " + value);

  char error[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connect_timeout.count()));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, open_socket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(handle);
  if (code != CURLE_OK) {
    result.transport = classify(code);
    result.transport_detail = error[0] != '\0' ? error : curl_easy_strerror(code);
    if (exchange.too_large) result.transport_detail = "reply too large";
    if (exchange.refused) {
      result.transport = HttpGetResult::Transport::address_refused;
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
