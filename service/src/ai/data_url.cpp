/*
 * Splits a base64 `data:` URL into its media type and payload, then decodes the payload with
 * libsodium. parse_data_url only slices its input, so the returned view points into the caller's
 * string and must not outlive it.
 */
#include "ai/data_url.hpp"

#include <sodium.h>

#include <cctype>

namespace tessaro::service::ai {

std::optional<DataUrl> parse_data_url(std::string_view url) {
  constexpr std::string_view kScheme = "data:";
  if (url.size() < kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    // The scheme is matched without regard to case, so "DATA:" passes.
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return std::nullopt;
  }
  const size_t comma = url.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = url.substr(kScheme.size(), comma - kScheme.size());
  // The part before the comma must end in ";base64". For "data:Image/PNG;base64,AAAA" the type
  // becomes "image/png"; for "data:;base64," it is empty.
  if (head.size() < 7 || head.substr(head.size() - 7) != ";base64") return std::nullopt;
  std::string mime(head.substr(0, head.find(';')));
  for (char& c : mime) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return DataUrl{mime, url.substr(comma + 1)};
}

std::optional<std::string> decode_base64(std::string_view text) {
  // libsodium must be initialised before use; a negative return means it could not be.
  if (sodium_init() < 0) return std::nullopt;
  // Three bytes per four characters plus three spare. For example, 8 characters give room for 9
  // bytes.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), " \t\r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    // Unpadded input is accepted too.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), " \t\r\n", &length, &end,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0) {
      return std::nullopt;
    }
  }
  // The decoder may stop early at an invalid character, so text left over after that point counts
  // as not base64.
  if (end != text.data() + text.size()) return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace tessaro::service::ai
