#pragma once

#include <string>
#include <string_view>

namespace tessaro {

// Whether `url` is a document of `origin` ("scheme://host"): the origin itself, or followed by a
// path, query or fragment. "tessaro://app.other/" and "tessaro://app@other/" are not.
bool is_own_origin_url(std::string_view url, std::string_view origin);

// Whether a frame of the window may load `url`: documents of the program's own origin, and the
// empty documents that carry nothing from anywhere (about:blank, about:srcdoc). Every other
// address stays out of the window, in the main frame and in sub-frames alike.
bool may_load_in_window(std::string_view url, std::string_view origin);

// The address pattern (as user-script allow-lists take it) that matches every document of
// `origin`.
std::string origin_pattern(std::string_view origin);

}  // namespace tessaro
