/*
 * Checks profile edits and builds a new account's default name. Each check returns the Chinese
 * reason for refusing a value, or nullopt when the value is accepted. has_control and is_base64
 * are shared byte-level tests. The nickname is measured in UTF-8 characters, while the email and
 * the avatar are measured in bytes.
 */
#include "account/profile_rules.hpp"

#include <algorithm>

#include "records/text_rules.hpp"

namespace tessaro::service::account {
namespace {

using records::is_blank;
using records::utf8_characters;

constexpr size_t kMaxNicknameCharacters = 50;
constexpr size_t kMaxEmailBytes = 254;
// The avatar is stored in the user's row and sent with every profile read, and the page shows
// it at 64 px: 4 MB of data URL (a picture file of about 3 MB) is far more than it needs.
constexpr size_t kMaxAvatarBytes = 4 * 1024 * 1024;

// Only ASCII control bytes and DEL count, so UTF-8 bytes of 0x80 and above pass.
bool has_control(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Takes both the standard and the URL-safe alphabet. Padding may only come at the end and only up
// to two '=': "QQ==" passes, while "Q=Q" and "Q===" fail. The length is not checked against a
// multiple of four.
bool is_base64(std::string_view text) {
  if (text.empty()) return false;
  size_t padding = 0;
  for (char c : text) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '-' || c == '_';
    if (c == '=') {
      ++padding;
    } else if (!letter || padding > 0) {
      return false;
    }
  }
  return padding <= 2;
}

}  // namespace

std::optional<std::string> nickname_problem(std::string_view nickname) {
  if (is_blank(nickname)) return "昵称不能为空";
  if (has_control(nickname)) return "昵称不能包含控制字符";
  if (utf8_characters(nickname) > kMaxNicknameCharacters) return "昵称不能超过50个字符";
  return std::nullopt;
}

std::optional<std::string> email_problem(std::string_view email) {
  if (email.empty()) return std::nullopt;
  const size_t at = email.find('@');
  const bool shaped = email.size() <= kMaxEmailBytes && at != std::string_view::npos && at > 0 &&
                      email.find('@', at + 1) == std::string_view::npos &&
                      email.find('.', at + 2) != std::string_view::npos && email.back() != '.' &&
                      email.find_first_of(" \t\r\n") == std::string_view::npos &&
                      !has_control(email);
  if (!shaped) return "电子邮件格式不正确";
  return std::nullopt;
}

std::optional<std::string> avatar_problem(std::string_view avatar) {
  if (avatar.empty()) return std::nullopt;
  if (avatar.size() > kMaxAvatarBytes) return "头像图片过大，请选择 3 MB 以内的图片";
  constexpr std::string_view kDataPrefix = "data:image/";
  // A data URL's head, everything before the first comma, must end in ";base64", as in
  // "data:image/png;base64,AAAA". Any other value must be plain base64.
  if (avatar.substr(0, kDataPrefix.size()) == kDataPrefix) {
    const size_t comma = avatar.find(',');
    if (comma == std::string_view::npos) return "头像必须是图片数据";
    const std::string_view head = avatar.substr(0, comma);
    if (head.size() < 7 || head.substr(head.size() - 7) != ";base64" || has_control(head)) {
      return "头像必须是图片数据";
    }
    if (!is_base64(avatar.substr(comma + 1))) return "头像必须是图片数据";
    return std::nullopt;
  }
  if (!is_base64(avatar)) return "头像必须是图片数据";
  return std::nullopt;
}

std::string default_name(std::string_view phone) {
  // "13800001234" gives "用户1234". A number shorter than four characters is used whole.
  return "用户" + std::string(phone.substr(phone.size() - std::min<size_t>(4, phone.size())));
}

}  // namespace tessaro::service::account
