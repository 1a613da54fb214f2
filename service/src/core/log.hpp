#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace tessaro::service {

// One line per event, to standard error and to a file in the data folder. Callers never pass
// tokens, keys or request bodies; sign-in codes reach it only through the console code sender.
class Logger {
 public:
  Logger(const std::filesystem::path& file, bool to_stderr);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void info(std::string_view message) { write("info", message); }
  void warn(std::string_view message) { write("warn", message); }
  void error(std::string_view message) { write("error", message); }

 private:
  void write(std::string_view level, std::string_view message);

  std::mutex m_mutex;
  std::FILE* m_file = nullptr;
  bool m_to_stderr;
};

}  // namespace tessaro::service
