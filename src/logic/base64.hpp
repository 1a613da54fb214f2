#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// Standard alphabet ("+", "/"), padded with "=", no line breaks.
std::string base64_encode(std::string_view bytes);

// The inverse for padded standard base64; nullopt for anything else.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tessaro
