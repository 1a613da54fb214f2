/*
 * Writes timestamped log lines to an owner-only file opened for append and, when asked, to
 * standard error. The constructor opens and narrows the file once. Each write builds the whole
 * line before taking the mutex, so the lock covers only the writes and the flush, and lines from
 * several threads never interleave.
 */
#include "core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>

namespace tessaro::service {

Logger::Logger(const std::filesystem::path& file, bool to_stderr) : m_to_stderr(to_stderr) {
  // Owner only: the console code sender writes sign-in codes here. A log left by an older
  // build is narrowed as well.
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    struct stat info {};
    // Clears the group and other bits and keeps the owner's, so mode 0644 becomes 0600. It works
    // on the open descriptor, so it changes the very file that was opened.
    if (::fstat(fd, &info) == 0 && (info.st_mode & 077) != 0) ::fchmod(fd, info.st_mode & 0700);
    m_file = ::fdopen(fd, "a");
    // When fdopen fails nothing owns the descriptor, so it is closed here and the logger writes to
    // standard error only.
    if (m_file == nullptr) ::close(fd);
  }
  if (m_file == nullptr && m_to_stderr) {
    std::fprintf(stderr, "cannot open log file %s\n", file.c_str());
  }
}

Logger::~Logger() {
  if (m_file != nullptr) std::fclose(m_file);
}

void Logger::write(std::string_view level, std::string_view message) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);

  std::string line;
  line.reserve(message.size() + 48);
  line.append(stamp).append(".");
  const std::string ms = std::to_string(millis);
  // Pads milliseconds to three digits, so 7 becomes "007" and the line reads
  // "2026-01-31T08:05:09.007Z [info] message".
  line.append(3 - ms.size(), '0').append(ms).append("Z [");
  line.append(level).append("] ").append(message).append("\n");

  std::lock_guard lock(m_mutex);
  if (m_to_stderr) std::fwrite(line.data(), 1, line.size(), stderr);
  if (m_file != nullptr) {
    std::fwrite(line.data(), 1, line.size(), m_file);
    // Flushed after every line, so a crash loses no line already written.
    std::fflush(m_file);
  }
}

}  // namespace tessaro::service
