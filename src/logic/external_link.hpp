#pragma once

#include <string_view>

namespace tessaro {

// Addresses the host hands to the system's default handler: http, https, mailto and tel.
// Anything else (file paths, other schemes) could run or open local programs.
bool is_external_link(std::string_view address);

}  // namespace tessaro
