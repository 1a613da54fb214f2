#pragma once

// One HTTP(S) GET, for the small look-ups a provider's settings need (its model list). The same
// rules as the vendor POST: http and https only, no redirects, and loopback or private-network
// addresses only where the request allows them.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "ai/http_post.hpp"

namespace tessaro::service::ai {

struct HttpGetRequest {
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds timeout{15000};  // the whole exchange
  bool private_network_allowed = false;
  size_t max_reply_bytes = 8 * 1024 * 1024;  // a model list of a large gateway fits easily
};

// The outcome has the same shape as a POST's.
using HttpGetResult = HttpPostResult;

// Thread-safe.
HttpGetResult http_get(const HttpGetRequest& request);

}  // namespace tessaro::service::ai
