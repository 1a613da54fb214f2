#include "http/cors.hpp"

#include <array>

namespace tessaro::service::http {

bool is_allowed_origin(std::string_view origin, const std::vector<std::string>& listed) {
  if (origin.empty()) return false;
  // The desktop program's own origin, when it is built against a remote service. No web page
  // can have it.
  if (origin == "tessaro://app") return true;
  for (const std::string& allowed : listed) {
    if (origin == allowed) return true;
  }
  for (std::string_view scheme : {"http://", "https://"}) {
    if (origin.substr(0, scheme.size()) != scheme) continue;
    std::string_view host = origin.substr(scheme.size());
    // Drop the port: digits after the last colon (an IPv6 host ends with "]" instead).
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos && host.back() != ']') {
      const std::string_view port = host.substr(colon + 1);
      if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
      }
      host = host.substr(0, colon);
    }
    return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
  }
  return false;
}

}  // namespace tessaro::service::http
