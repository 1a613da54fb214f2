#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tessaro::assets {

// Decodes %XX escapes; a malformed escape stays as it is.
std::string percent_decode(std::string_view text);

// Maps a request path (query and fragment already removed) to the key of the file that answers
// it: the path itself, then path + ".html", then path + "/index.html", else "/index.html", so the
// interface's router sees every unknown path. Keys are absolute ("/index.html").
std::string resolve_asset_key(std::string_view request_path,
                              const std::function<bool(const std::string&)>& exists);

// Content type by extension, then by the first bytes, else "application/octet-stream".
std::string content_type_for(std::string_view key, std::string_view bytes);

}  // namespace tessaro::assets
