/*
 * Decides which addresses frames may load, by plain string tests. The main frame is checked
 * against the program's origin and two fixed empty documents. The embed check compares an
 * address's origin with the provider origin list. may_load_in_window allows whatever either rule
 * allows.
 */
#include "navigation_rules.hpp"

#include <algorithm>

#include "content_policy.hpp"
#include "embed_frame_origins.hpp"

namespace tessaro {

bool is_own_origin_url(std::string_view url, std::string_view origin) {
  // An empty origin would be a prefix of every address, so it matches nothing.
  if (origin.empty() || url.substr(0, origin.size()) != origin) return false;
  if (url.size() == origin.size()) return true;
  const char next = url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

bool may_load_in_main_frame(std::string_view url, std::string_view origin) {
  if (is_own_origin_url(url, origin)) return true;
  // A fragment or query on an empty document still loads nothing.
  const std::string_view bare = url.substr(0, url.find_first_of("?#"));
  return bare == "about:blank" || bare == "about:srcdoc";
}

bool is_embed_frame_url(std::string_view url) {
  const std::string of = assets::origin_of(url);
  return !of.empty() &&
         std::find(assets::kEmbedFrameOrigins.begin(), assets::kEmbedFrameOrigins.end(), of) !=
             assets::kEmbedFrameOrigins.end();
}

bool may_load_in_window(std::string_view url, std::string_view origin) {
  return may_load_in_main_frame(url, origin) || is_embed_frame_url(url);
}

std::string origin_pattern(std::string_view origin) {
  return std::string(origin) + "/*";
}

}  // namespace tessaro
