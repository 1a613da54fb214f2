/*
 * Decides which request paths need no sign-in, and takes the bearer token out of a request's
 * authorization header.
 */
#include "core/auth.hpp"

#include <array>
#include <cctype>

namespace tessaro::service {

bool is_public_path(std::string_view path) {
  // Paths match only exactly, so a trailing slash makes a path non-public.
  static constexpr std::array<std::string_view, 4> kPublic{
      "/api/vip/send_login_sms",
      "/api/vip/login",
      "/api/vip/captcha/challenge",
      "/api/health",
  };
  for (std::string_view allowed : kPublic) {
    if (path == allowed) return true;
  }
  return false;
}

std::optional<std::string> bearer_token(const Request& request) {
  // The header is looked up by its lowercase name.
  auto found = request.headers.find("authorization");
  if (found == request.headers.end()) return std::nullopt;
  std::string_view value = found->second;
  constexpr std::string_view kScheme = "bearer ";
  if (value.size() <= kScheme.size()) return std::nullopt;
  for (size_t i = 0; i < kScheme.size(); ++i) {
    // The scheme is compared case-insensitively, so "Bearer " and "BEARER " both match.
    if (std::tolower(static_cast<unsigned char>(value[i])) != kScheme[i]) return std::nullopt;
  }
  value.remove_prefix(kScheme.size());
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  // A value of only spaces after the scheme yields nullopt.
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

}  // namespace tessaro::service
