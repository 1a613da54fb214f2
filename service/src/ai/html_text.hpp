#pragma once

#include <string>
#include <string_view>

namespace tessaro::service::ai {

// Text for an HTML element body or a double-quoted attribute value.
std::string escape_html(std::string_view text);

}  // namespace tessaro::service::ai
