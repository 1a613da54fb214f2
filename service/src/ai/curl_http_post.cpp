#include <chrono>
#include <functional>
#include <string>

#include "ai/curl_transfer.hpp"
#include "ai/http_post.hpp"

namespace tessaro::service::ai {
namespace {

// A reply larger than this is not an answer we can use; stops a runaway body.
constexpr size_t kMaxReplyBytes = 64 * 1024 * 1024;

// libcurl reports progress many times a second while bytes flow; asking whether the reply is
// still wanted this often is prompt enough and keeps the question cheap.
constexpr auto kAskEvery = std::chrono::milliseconds(200);

// What the callbacks of one transfer share.
struct Exchange {
  explicit Exchange(const HttpPostRequest& request)
      : pace(request.low_speed),
        on_body(request.on_body),
        still_wanted(request.still_wanted),
        idle_timeout(request.idle_timeout),
        last_bytes(ReplyPace::Clock::now()) {
    guard.private_network_allowed = request.private_network_allowed;
  }

  AddressGuard guard;
  ReplyPace pace;
  const std::function<bool(std::string_view)>& on_body;
  const std::function<bool()>& still_wanted;
  ReplyPace::Clock::time_point last_asked{};
  std::chrono::milliseconds idle_timeout;
  ReplyPace::Clock::time_point last_bytes;
  CURL* handle = nullptr;
  bool cut_off_slow = false;
  bool cut_off_idle = false;
  bool reader_stopped = false;  // on_body or still_wanted asked to stop
  std::string body;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
  auto* exchange = static_cast<Exchange*>(target);
  const size_t bytes = size * count;
  const auto now = ReplyPace::Clock::now();
  exchange->last_bytes = now;
  exchange->pace.received({data, bytes}, now);
  if (exchange->on_body) {
    long status = 0;
    libcurl().easy_getinfo(exchange->handle, CURLINFO_RESPONSE_CODE, &status);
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

// Called about once a second while the transfer runs, also when nothing arrives (and far more
// often while bytes flow).
int watch_pace(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(target);
  const auto now = ReplyPace::Clock::now();
  if (exchange->still_wanted && now - exchange->last_asked >= kAskEvery) {
    exchange->last_asked = now;
    if (!exchange->still_wanted()) {
      exchange->reader_stopped = true;
      return 1;  // aborts the transfer
    }
  }
  if (exchange->idle_timeout.count() > 0 && now - exchange->last_bytes >= exchange->idle_timeout) {
    exchange->cut_off_idle = true;
    return 1;  // aborts the transfer
  }
  if (!exchange->pace.too_slow(now)) return 0;
  exchange->cut_off_slow = true;
  return 1;  // aborts the transfer
}

}  // namespace

HttpPostResult http_post(const HttpPostRequest& request) {
  Exchange exchange(request);
  const CurlHandle curl = new_curl_handle();
  if (!curl) return curl_could_not_start();
  CurlHeaders headers;
  headers.add("Content-Type: application/json");
  headers.add("Accept: " + request.accept);
  headers.add("Expect:");  // no 100-continue round trip for large bodies
  for (const auto& [name, value] : request.headers) headers.add(name + ": " + value);

  char error[CURL_ERROR_SIZE] = {0};
  CURL* handle = curl.get();
  const LibcurlCalls& calls = libcurl();
  exchange.handle = handle;
  set_transfer_options(handle, request.url, headers, request.connect_timeout, request.timeout,
                       collect, &exchange, exchange.guard, error);
  calls.easy_setopt(handle, CURLOPT_POST, 1L);
  calls.easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
  calls.easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                    static_cast<curl_off_t>(request.body.size()));
  calls.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  calls.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watch_pace);
  calls.easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);

  const CURLcode code = calls.easy_perform(handle);
  if (code != CURLE_OK && exchange.reader_stopped) {
    HttpPostResult result;
    calls.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
  }
  HttpPostResult result =
      transfer_result(handle, code, error, exchange.guard, std::move(exchange.body));
  if (result.transport != HttpPostResult::Transport::address_refused) {
    if (exchange.cut_off_slow) result.transport = HttpPostResult::Transport::too_slow;
    if (exchange.cut_off_idle) {
      result.transport = HttpPostResult::Transport::timed_out;
      result.transport_detail = "idle";
    }
  }
  return result;
}

}  // namespace tessaro::service::ai
