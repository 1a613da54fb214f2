/*
 * Checks a name the page proposes so that it can only be a bare file name. Saves text by writing a
 * temporary file beside the target and renaming it over the target. write_text_file creates that
 * file with mkstemp, gives it the old file's permission bits (or 0644), writes, syncs and closes
 * it, and then renames it. Any failure unlinks the temporary file.
 */
#include "app/save_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "logic/read_file.hpp"

namespace tessaro::app {

Result<std::string> proposed_file_name(std::string_view name) {
  if (name.empty()) return Error{"the file name is empty"};
  if (name.size() > kMaxFileNameBytes) return Error{"the file name is too long"};
  if (name == "." || name == "..") return Error{"the file name must name a file"};
  // Bytes are read as unsigned, so UTF-8 bytes above 0x7f pass and only ASCII controls and DEL are
  // refused.
  for (unsigned char c : name) {
    if (c == '/' || c == '\\') return Error{"the file name must not contain a folder"};
    if (c < 0x20 || c == 0x7f) return Error{"the file name must not contain control characters"};
  }
  return std::string(name);
}

namespace {

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error{os_error_text(errno)};
    }
    // A short write drops only the bytes it took, and the loop sends the rest.
    text.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> write_text_file(const std::filesystem::path& path, std::string_view text) {
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return Error{os_error_text(errno)};
  // An existing file keeps its permissions; a new one gets the usual ones for a document.
  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
  Result<void> done = write_all(fd, text);
  if (done && ::fchmod(fd, mode) != 0) done = Error{os_error_text(errno)};
  if (done && ::fsync(fd) != 0) done = Error{os_error_text(errno)};
  // close runs even after an earlier failure, but its own error is reported only if nothing failed
  // before.
  if (::close(fd) != 0 && done) done = Error{os_error_text(errno)};
  if (done && std::rename(temp.c_str(), path.c_str()) != 0) done = Error{os_error_text(errno)};
  if (!done) ::unlink(temp.c_str());
  return done;
}

}  // namespace tessaro::app
