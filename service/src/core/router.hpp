#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/call.hpp"
#include "core/reply.hpp"

namespace tessaro::service {

using Handler = std::function<Reply(const Call&)>;

struct Route {
  std::string method;
  Handler handler;
};

// One handler per path. Path families register their routes from their own
// `register_*_routes(Router&, const ServiceContext&)` function.
class Router {
 public:
  // Registers a POST handler; a second registration of one path is a programming error. How a
  // refusal travels on the transport is decided by the path (core/transport_status.hpp).
  void post(std::string path, Handler handler);
  void add(std::string method, std::string path, Handler handler);

  const Route* find(std::string_view path) const;
  // Every registered path, sorted (tests walk the whole table).
  std::vector<std::string> paths() const;

 private:
  std::unordered_map<std::string, Route> m_routes;
};

}  // namespace tessaro::service
