#pragma once

#include <array>
#include <string_view>

namespace tessaro::assets {

// The origins whose pages the notes editor's media embeds show in frames (the video players of
// YouTube, Vimeo, Youku, Dailymotion and Coub, and X's post embed). No other origin may load in
// a frame of the interface. It must name exactly the origins of EMBED_FRAME_ORIGINS in
// ui/notes/editor/blocks/embeds.ts; a test compares the two.
inline constexpr std::array<std::string_view, 6> kEmbedFrameOrigins = {
    "https://www.youtube.com",     "https://player.vimeo.com", "https://player.youku.com",
    "https://www.dailymotion.com", "https://coub.com",         "https://platform.twitter.com",
};

}  // namespace tessaro::assets
