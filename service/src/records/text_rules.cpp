/*
 * Validates user-entered names, short texts and image data URLs, returning a Chinese message
 * naming the field for the first problem found, or nullopt. name_problem checks for blank text and
 * control characters, then hands off to length_problem for the character limit.
 */
#include "records/text_rules.hpp"

namespace tessaro::service::records {

size_t utf8_characters(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) {
    // Counts every byte except UTF-8 continuation bytes (10xxxxxx), so "é", two bytes, counts as
    // one character.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::optional<std::string> name_problem(std::string_view text, std::string_view label,
                                        size_t max_characters) {
  if (is_blank(text)) return std::string(label) + "不能为空";
  for (unsigned char c : text) {
    // Tab, carriage return and newline are below 0x20, so a name containing any of them is
    // rejected.
    if (c < 0x20 || c == 0x7F) return std::string(label) + "不能包含控制字符";
  }
  return length_problem(text, label, max_characters);
}

std::optional<std::string> length_problem(std::string_view text, std::string_view label,
                                          size_t max_characters) {
  if (utf8_characters(text) > max_characters) {
    return std::string(label) + "不能超过" + std::to_string(max_characters) + "个字符";
  }
  return std::nullopt;
}

std::optional<std::string> image_problem(std::string_view text, std::string_view label,
                                         size_t max_bytes) {
  if (text.empty()) return std::nullopt;
  if (text.substr(0, 11) != "data:image/") return std::string(label) + "必须是图片的 data URL";
  if (text.size() > max_bytes) {
    // The limit is shown in whole kilobytes rounded down: 1536 bytes reads "1 KB".
    return std::string(label) + "不能超过" + std::to_string(max_bytes / 1024) + " KB";
  }
  return std::nullopt;
}

}  // namespace tessaro::service::records
