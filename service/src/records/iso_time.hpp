#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace tessaro::service::records {

// Unix seconds as "2026-01-31T08:05:09Z", the form the interface's date parsing reads.
inline std::string iso_time(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace tessaro::service::records
