#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tessaro/service/core.hpp"

namespace tessaro::service {

// Paths answered without a signed-in user. Everything else under /api/ needs a valid token.
bool is_public_path(std::string_view path);

// The token of an `Authorization: Bearer <token>` header; nullopt when absent or malformed.
std::optional<std::string> bearer_token(const Request& request);

}  // namespace tessaro::service
