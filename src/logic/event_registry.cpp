/*
 * Stores each listener under a fresh, increasing id mapped to its event name. has_listeners scans
 * every entry, so an event with several listeners keeps counting until its last one is removed.
 */
#include "event_registry.hpp"

#include <algorithm>

namespace tessaro {

int64_t EventRegistry::listen(std::string event) {
  int64_t id = m_next_id++;
  m_listeners.emplace(id, std::move(event));
  return id;
}

bool EventRegistry::unlisten(int64_t id) {
  return m_listeners.erase(id) > 0;
}

bool EventRegistry::has_listeners(std::string_view event) const {
  return std::any_of(m_listeners.begin(), m_listeners.end(),
                     [&](const auto& entry) { return entry.second == event; });
}

}  // namespace tessaro
