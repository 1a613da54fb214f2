#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "tessaro/service/core.hpp"

namespace tessaro::service {

using TimePoint = std::chrono::system_clock::time_point;

// One request as a handler sees it, after authentication and body parsing.
struct Call {
  const Request& request;
  const nlohmann::json& body;      // always an object; {} when the request had no body
  std::optional<int64_t> user_id;  // the signed-in user; always set on non-public paths
  TimePoint now;
  // The text of the route's raw member (Router::post_keeping_raw) as the client wrote it, found
  // by the body check; nullopt when the body lacks it or the route keeps none.
  std::optional<std::string_view> raw = std::nullopt;

  int64_t user() const { return *user_id; }
  int64_t now_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  }
};

}  // namespace tessaro::service
