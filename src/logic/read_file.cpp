#include "read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base64.hpp"

namespace tessaro {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

Error os_error(int code) {
  return Error{os_error_text(code)};
}

}  // namespace

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

Result<void> check_readable(mode_t mode, off_t size, size_t max_bytes) {
  if (S_ISDIR(mode)) return os_error(EISDIR);
  if (!S_ISREG(mode)) return os_error(EINVAL);
  if (size < 0 || static_cast<uintmax_t>(size) > max_bytes) return os_error(EFBIG);
  return {};
}

Result<std::string> read_whole_file(const std::string& path, size_t max_bytes) {
  // Non-blocking so that opening a named pipe cannot hang before the type check refuses it;
  // reads of regular files ignore the flag.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return os_error(errno);

  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  if (auto readable = check_readable(info.st_mode, info.st_size, max_bytes); !readable)
    return readable.error();

  std::string bytes;
  // The size is only a hint: the file may grow or shrink while another program writes it, and
  // files under /proc report none. One byte more than the limit shows a file that grew past it.
  const size_t hint = static_cast<size_t>(info.st_size);
  bytes.resize(hint > 0 ? hint + 1 : std::min<size_t>(64 * 1024, max_bytes + 1));
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > max_bytes) return os_error(EFBIG);
      bytes.resize(std::min(bytes.size() * 2, max_bytes + 1));
    }
    ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled > max_bytes) return os_error(EFBIG);
  bytes.resize(filled);
  return bytes;
}

Result<std::string> read_file_as_base64(const std::string& path, size_t max_bytes) {
  auto bytes = read_whole_file(path, max_bytes);
  if (!bytes) return bytes.error();
  return base64_encode(bytes.value());
}

}  // namespace tessaro
