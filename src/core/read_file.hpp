#pragma once

#include <string>

#include "result.hpp"

namespace tessaro {

// The text the host reports for a failed system call: "<description> (os error <code>)".
std::string os_error_text(int code);

// Reads the whole file at `path` (relative paths against the current directory) without
// taking any lock, so other programs keep reading, writing or deleting it. Nothing partial is
// ever returned: any failure yields the error text of the failed step.
Result<std::string> read_whole_file(const std::string& path);

// The host command: the file's bytes as standard padded base64.
Result<std::string> read_file_as_base64(const std::string& path);

}  // namespace tessaro
