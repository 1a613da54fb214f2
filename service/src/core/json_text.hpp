#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaro::service::json_text {

// JSON text read and written by hand on the data paths whose bodies and replies run to megabytes:
// the body check and the replies written without a tree of values. The common case (plain
// ASCII) goes many bytes at a time.

// Length of the leading run of `text` that a JSON string holds as it is, byte for byte: ASCII
// from space up, other than '"' and '\\'.
size_t plain_run(std::string_view text);

// Length of the well-formed UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF) of the non-ASCII character that starts `text`, or 0 when there is none.
size_t utf8_sequence(std::string_view text);

// Whether a JSON string can hold `text` unescaped: well-formed UTF-8 with no control
// character, '"' or '\\'.
bool is_plain_string(std::string_view text);

// Appends `text` as a JSON string exactly as the envelope's writer puts it (the library's dump
// with broken UTF-8 replaced by U+FFFD, non-ASCII kept as it is).
void append_string(std::string& out, std::string_view text);

// Appends Unix seconds as a quoted "2026-01-31T08:05:09Z", as records::iso_time writes them.
void append_iso_time(std::string& out, int64_t seconds);

}  // namespace tessaro::service::json_text
