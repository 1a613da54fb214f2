/*
 * Counts and cuts UTF-8 text by code points, taking every byte that is not a continuation byte
 * (10xxxxxx) as a character start; also lowercases ASCII letters.
 */
#include "ai/utf8_text.hpp"

namespace tessaro::service::ai {
namespace {

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t utf8_length(std::string_view text) {
  size_t count = 0;
  for (char c : text) {
    if (!continuation(c)) ++count;
  }
  return count;
}

std::string utf8_prefix(std::string_view text, size_t count) {
  size_t seen = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if (continuation(text[at])) continue;
    // Cuts only before a lead byte; for example, count 1 on "éa" returns "é".
    if (seen == count) return std::string(text.substr(0, at));
    ++seen;
  }
  return std::string(text);
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace tessaro::service::ai
