#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>

#include "result.hpp"

namespace tessaro {

// The largest file the host hands to the page: the same limit the interface puts on files the
// user picks with the chooser.
inline constexpr size_t kMaxReadBytes = 100 * 1024 * 1024;

// The text the host reports for a failed system call: "<description> (os error <code>)".
std::string os_error_text(int code);

// Whether an opened file of this type and size may be read: regular files up to `max_bytes`.
// A folder fails as reading it would (EISDIR), other kinds (pipes, devices, sockets) with
// EINVAL, a larger file with EFBIG.
Result<void> check_readable(mode_t mode, off_t size, size_t max_bytes);

// Reads the whole regular file at `path` (relative paths against the current directory) without
// taking any lock, so other programs keep reading, writing or deleting it. The checks run on the
// opened file, so a path swapped meanwhile cannot slip past them; a file that grows past
// `max_bytes` while it is read is refused too. Nothing partial is ever returned: any failure
// yields the error text of the failed step.
Result<std::string> read_whole_file(const std::string& path, size_t max_bytes = kMaxReadBytes);

// The host command's reading step: the file's bytes as standard padded base64.
Result<std::string> read_file_as_base64(const std::string& path, size_t max_bytes = kMaxReadBytes);

}  // namespace tessaro
