/*
 * Keeps the route table keyed by exact path, with one route per path whatever its method. Routes
 * are registered at start-up; later lookups only read the map.
 */
#include "core/router.hpp"

#include <algorithm>
#include <stdexcept>

namespace tessaro::service {

void Router::post(std::string path, Handler handler) {
  add("POST", std::move(path), std::move(handler));
}

void Router::post_keeping_raw(std::string path, std::string raw_member, Handler handler) {
  auto [it, inserted] =
      m_routes.emplace(std::move(path), Route{"POST", std::move(handler), std::move(raw_member)});
  // emplace leaves an existing entry untouched, so a duplicate path throws instead of silently
  // keeping either handler. it->first names the path that was already there.
  if (!inserted) throw std::logic_error("route registered twice: " + it->first);
}

void Router::add(std::string method, std::string path, Handler handler) {
  auto [it, inserted] =
      m_routes.emplace(std::move(path), Route{std::move(method), std::move(handler)});
  if (!inserted) throw std::logic_error("route registered twice: " + it->first);
}

const Route* Router::find(std::string_view path) const {
  // Exact match only, so "/a/" and "/a" are different paths.
  auto found = m_routes.find(std::string(path));
  return found == m_routes.end() ? nullptr : &found->second;
}

std::vector<std::string> Router::paths() const {
  std::vector<std::string> out;
  out.reserve(m_routes.size());
  for (const auto& [path, route] : m_routes) out.push_back(path);
  // Sorted because the iteration order of unordered_map is unspecified.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tessaro::service
