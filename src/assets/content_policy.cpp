#include "content_policy.hpp"

#include "embed_frame_origins.hpp"

#include <algorithm>
#include <cctype>

#ifndef TESSARO_POLICY_SERVICE_URL
// With no URL defined, origin_of returns empty and connect-src stays 'self' alone.
#define TESSARO_POLICY_SERVICE_URL ""
#endif

namespace tessaro::assets {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool is_authority_char(unsigned char c) {
  return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
}

}  // namespace

std::string origin_of(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos) return "";
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https") return "";
  std::string_view rest = url.substr(colon + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials, spaces or separators would change what the policy says.
  if (authority.empty() || !std::all_of(authority.begin(), authority.end(), [](char c) {
        return is_authority_char(static_cast<unsigned char>(c));
      }))
    return "";
  return scheme + "://" + lower(authority);
}

std::string content_security_policy(std::string_view service_origin) {
  std::string connect = "'self'";
  if (!service_origin.empty()) connect += " " + std::string(service_origin);
  std::string frames;
  for (std::string_view origin : kEmbedFrameOrigins) {
    if (!frames.empty()) frames += ' ';
    frames += origin;
  }
  return "default-src 'self'; "
         "script-src 'self'; "
         // The math typesetter's output and the interface's style attributes are inline styles.
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "font-src 'self' data:; "
         "connect-src " +
         connect +
         "; "
         "frame-src " +
         frames +
         "; "
         "object-src 'none'; "
         "base-uri 'none'";
}

const std::string& build_content_security_policy() {
  // A function-local static, built on the first call and shared by every later one.
  static const std::string policy = content_security_policy(origin_of(TESSARO_POLICY_SERVICE_URL));
  return policy;
}

bool is_document_type(std::string_view content_type) {
  // Case and any parameters after ';' are ignored, so "Text/HTML; charset=utf-8" counts as a
  // document.
  const std::string type = lower(content_type.substr(0, content_type.find(';')));
  return type == "text/html" || type == "application/xhtml+xml" || type == "image/svg+xml";
}

}  // namespace tessaro::assets
