#pragma once

// One HTTPS (or HTTP) POST of a JSON body, as the vendor clients need it. libcurl underneath.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace tessaro::service::ai {

struct HttpPostRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds connect_timeout{15000};
  std::chrono::milliseconds timeout{240000};  // the whole exchange
};

struct HttpPostResult {
  enum class Transport { ok, timed_out, unreachable, failed } transport = Transport::ok;
  std::string transport_detail;  // libcurl's description when not ok
  long status = 0;
  std::string body;
};

// Only http and https are spoken and redirects are not followed, so a key is never sent
// anywhere but the configured address. Thread-safe.
HttpPostResult http_post(const HttpPostRequest& request);

}  // namespace tessaro::service::ai
