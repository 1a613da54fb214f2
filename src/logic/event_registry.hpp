#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tessaro {

// Which host events the page listens to. Ids are never reused within a run; a page load
// starts with no listeners.
class EventRegistry {
 public:
  int64_t listen(std::string event);
  bool unlisten(int64_t id);
  bool has_listeners(std::string_view event) const;
  void clear() { m_listeners.clear(); }

 private:
  std::map<int64_t, std::string> m_listeners;
  int64_t m_next_id = 1;
};

}  // namespace tessaro
