#pragma once

#include <string_view>

namespace tessaro::service {

// Whether a request path belongs to the service rather than to the interface's files: "/api"
// itself and every path under "/api/". The service, its HTTP front-end and the desktop host's
// scheme router all decide with this one rule.
inline bool is_api_path(std::string_view path) {
  return path == "/api" || path.starts_with("/api/");
}

}  // namespace tessaro::service
