#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::records {

size_t utf8_characters(std::string_view text);
bool is_blank(std::string_view text);

// The problem with a required name or title, as a Chinese message naming `label`; nullopt when
// it is fine: not blank, no control characters, at most `max_characters` characters.
std::optional<std::string> name_problem(std::string_view text, std::string_view label,
                                        size_t max_characters);

// The problem with an optional short text (at most `max_characters`), or nullopt.
std::optional<std::string> length_problem(std::string_view text, std::string_view label,
                                          size_t max_characters);

// The problem with an optional image: empty, or a data URL of an image of at most `max_bytes`.
std::optional<std::string> image_problem(std::string_view text, std::string_view label,
                                         size_t max_bytes);

}  // namespace tessaro::service::records
