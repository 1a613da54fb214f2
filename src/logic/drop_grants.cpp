/*
 * Keeps each dropped path with its drop time. grant and take both first sweep out grants older
 * than the lifetime, so a lapsed path is gone before it is re-added or looked up. Only a strictly
 * greater age is swept, so a grant exactly the lifetime old still counts.
 */
#include "drop_grants.hpp"

#include <iterator>

namespace tessaro {

void DropGrants::grant(const std::vector<std::string>& paths, Clock::time_point now) {
  forget_lapsed(now);
  for (const std::string& path : paths) {
    if (!path.empty()) m_granted[path] = now;  // a path dropped again starts afresh
  }
}

bool DropGrants::take(const std::string& path, Clock::time_point now) {
  forget_lapsed(now);
  return m_granted.erase(path) == 1;
}

void DropGrants::forget_lapsed(Clock::time_point now) {
  for (auto it = m_granted.begin(); it != m_granted.end();)
    it = now - it->second > m_lifetime ? m_granted.erase(it) : std::next(it);
}

}  // namespace tessaro
