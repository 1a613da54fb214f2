#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessaro {

// The files the page may read: exactly the paths the user dropped on the window, each once.
// A drop grants its paths; reading a path takes its grant away; a grant not used within
// `lifetime` of its drop lapses, and a new document starts with none. Paths are compared as the
// host reported them, byte for byte.
class DropGrants {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DropGrants(Clock::duration lifetime = std::chrono::minutes(10)) : m_lifetime(lifetime) {}

  void grant(const std::vector<std::string>& paths, Clock::time_point now);
  // Whether `path` holds a live grant; if so the grant is used up.
  bool take(const std::string& path, Clock::time_point now);
  void clear() { m_granted.clear(); }
  size_t size() const { return m_granted.size(); }

 private:
  void forget_lapsed(Clock::time_point now);

  Clock::duration m_lifetime;
  std::unordered_map<std::string, Clock::time_point> m_granted;  // path -> time of its drop
};

}  // namespace tessaro
