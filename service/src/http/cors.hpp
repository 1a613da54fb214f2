#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::service::http {

// Origins allowed to call the service from a page: the desktop program's "tessaro://app",
// loopback pages on any port (development, tests) and the exact origins the operator lists.
bool is_allowed_origin(std::string_view origin, const std::vector<std::string>& listed);

}  // namespace tessaro::service::http
