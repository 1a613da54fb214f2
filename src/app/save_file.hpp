#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "logic/result.hpp"

namespace tessaro::app {

// The longest file name most file systems take, in bytes.
inline constexpr size_t kMaxFileNameBytes = 255;

// The file name the page proposes for the save dialog, checked: a plain name only. Anything that
// names a folder as well (a separator, "." or "..") or is empty, too long or holds a control
// character is refused, so the page can only ever suggest, never point at a place.
Result<std::string> proposed_file_name(std::string_view name);

// Writes `text` to `path` whole or not at all: into a new file beside it that then takes its
// place, so a failure midway leaves what was there before. Errors read like the system's.
Result<void> write_text_file(const std::filesystem::path& path, std::string_view text);

}  // namespace tessaro::app
