#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

// Characters (code points) in UTF-8 text.
size_t utf8_length(std::string_view text);

// The first `count` characters, never cutting one in half.
std::string utf8_prefix(std::string_view text, size_t count);

// ASCII letters in lower case; everything else as it is.
std::string ascii_lower(std::string_view text);

}  // namespace tessaro::service::ai
