/*
 * Turns request paths into asset keys and picks content types. resolve_asset_key strips one
 * trailing slash and percent-decodes the path. It then probes the exists callback with the name,
 * name.html and name/index.html, falling back to /index.html. content_type_for looks up the
 * lowercased extension and sniffs the leading bytes only when that lookup misses.
 */
#include "asset_path.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace tessaro::assets {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower_extension(std::string_view key) {
  auto slash = key.rfind('/');
  auto dot = key.rfind('.');
  // A dot before the last slash belongs to a folder name, so "/dir.v2/README" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool starts_with(std::string_view bytes, std::string_view magic) {
  return bytes.substr(0, magic.size()) == magic;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after '%', so a trailing "%" or "%4" is copied literally.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // The two hex digits form one byte; for example "%41" gives 4*16+1 = 65.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string resolve_asset_key(std::string_view request_path,
                              const std::function<bool(const std::string&)>& exists) {
  std::string_view path = request_path;
  // Only one trailing slash is removed, so "//" becomes "/". That decodes to an empty name, which
  // falls back to index.html.
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string decoded = percent_decode(path);
  std::string name =
      decoded.empty() ? "index.html" : (decoded.front() == '/' ? decoded.substr(1) : decoded);
  if (name.empty()) name = "index.html";
  // For "/docs" the probes are "/docs", "/docs.html" and "/docs/index.html", and the first that
  // exists wins.
  for (const std::string& candidate : {name, name + ".html", name + "/index.html"}) {
    std::string key = "/" + candidate;
    if (exists(key)) return key;
  }
  return "/index.html";
}

std::string content_type_for(std::string_view key, std::string_view bytes) {
  static const std::array<std::pair<std::string_view, std::string_view>, 18> by_extension{{
      {"html", "text/html"},
      {"htm", "text/html"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"ico", "image/vnd.microsoft.icon"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"pdf", "application/pdf"},
  }};
  const std::string ext = lower_extension(key);
  // A linear search over 18 entries. An unknown or empty extension falls through to the byte
  // checks.
  for (const auto& [known, type] : by_extension) {
    if (ext == known) return std::string(type);
  }
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with(bytes, "wOF2")) return "font/woff2";
  if (starts_with(bytes, "wOFF")) return "font/woff";
  return "application/octet-stream";
}

}  // namespace tessaro::assets
