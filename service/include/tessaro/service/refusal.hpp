#pragma once

#include <string>
#include <string_view>

#include "tessaro/service/core.hpp"

namespace tessaro::service {

// The answer a front-end gives by itself when the service could not answer a request on `path`
// (it could not start, or failed outside every handler): the service's envelope with this Status
// and message, on the HTTP status the service gives such a refusal on that path.
Response refusal(std::string_view path, int status, std::string message);

}  // namespace tessaro::service
