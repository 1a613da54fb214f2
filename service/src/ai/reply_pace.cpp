#include "ai/reply_pace.hpp"

namespace tessaro::service::ai {

void ReplyPace::received(std::string_view bytes, Clock::time_point now) {
  if (!m_begun) {
    // Leading whitespace is how some vendors keep a connection open while the model works.
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return;
    m_begun = true;
    m_window_start = now;
    bytes.remove_prefix(first);
  }
  m_window_bytes += bytes.size();
}

bool ReplyPace::too_slow(Clock::time_point now) {
  if (!m_begun) return false;
  while (now - m_window_start >= m_limit.window) {
    if (m_window_bytes < m_limit.min_bytes) return true;
    m_window_start += m_limit.window;
    m_window_bytes = 0;
  }
  return false;
}

}  // namespace tessaro::service::ai
