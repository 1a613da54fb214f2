#pragma once

// One HTTPS (or HTTP) POST of a JSON body, as the vendor clients need it. libcurl underneath.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/network_address.hpp"
#include "ai/reply_pace.hpp"

namespace tessaro::service::ai {

struct HttpPostRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds connect_timeout{15000};
  std::chrono::milliseconds timeout{240000};  // the whole exchange
  LowSpeedLimit low_speed;                    // once the reply has begun
  // Whether loopback, link-local and private-network addresses may be connected to; judged on
  // each address actually connected to, after name resolution.
  bool private_network_allowed = false;
  // When set, the body of a 2xx reply is handed over here as it arrives instead of being kept
  // (an error reply's body is still kept, for its message); returning false ends the transfer,
  // which then counts as complete. `accept` is the Accept header's value.
  std::function<bool(std::string_view bytes)> on_body;
  std::string accept = "application/json";
  // When set, asked every so often while the transfer runs, also while nothing arrives; false
  // ends the transfer as on_body's false does (the one who wanted the reply has gone).
  std::function<bool()> still_wanted;
  // When above zero: the call is given up once this long passes without a byte of the reply
  // (counted from the start, so it covers the wait for the first byte too).
  std::chrono::milliseconds idle_timeout{0};
};

struct HttpPostResult {
  enum class Transport {
    ok,
    timed_out,
    too_slow,         // the reply began, then came in below the low-speed limit
                      // (timed_out with a detail when the idle time-out struck)
    address_refused,  // every address of the host is one the request may not reach
    unreachable,
    failed,
  } transport = Transport::ok;
  std::string transport_detail;  // libcurl's description when not ok
  // With address_refused: the first refused address and its kind.
  std::string refused_address;
  NetworkKind refused_kind = NetworkKind::public_internet;
  long status = 0;
  std::string body;
};

// Only http and https are spoken and redirects are not followed, so a key is never sent
// anywhere but the configured address. Thread-safe.
HttpPostResult http_post(const HttpPostRequest& request);

}  // namespace tessaro::service::ai
