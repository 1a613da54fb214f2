#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// Whether `url` is a document of `origin` ("scheme://host"): the origin itself, or followed by a
// path, query or fragment. "tessaro://app.other/" and "tessaro://app@other/" are not.
bool is_own_origin_url(std::string_view url, std::string_view origin);

// Whether the main frame may load `url`: documents of the program's own origin, and the empty
// documents that carry nothing from anywhere (about:blank, about:srcdoc).
bool may_load_in_main_frame(std::string_view url, std::string_view origin);

// Whether `url` is a page of a media embed's provider (an exact origin of the embed list).
bool is_embed_frame_url(std::string_view url);

// Whether any frame of the window may load `url`: what the main frame may, and the media embeds'
// provider pages, which only sub-frames may show. Every other address stays out of the window.
bool may_load_in_window(std::string_view url, std::string_view origin);

// The address pattern (as user-script allow-lists take it) that matches every document of
// `origin`.
std::string origin_pattern(std::string_view origin);

}  // namespace tessaro
