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
  // A top-level body member the handler reads as text from the request (core/body_json.hpp):
  // checked with the body, not built into Call::body. Empty for none.
  std::string raw_member;
};

// One handler per path. Path families register their routes from their own
// `register_*_routes(Router&, const ServiceContext&)` function.
class Router {
 public:
  // Registers a POST handler; a second registration of one path is a programming error. How a
  // refusal travels on the transport is decided by the path (core/transport_status.hpp).
  void post(std::string path, Handler handler);
  // The same for a handler that stores body member `raw_member` byte for byte.
  void post_keeping_raw(std::string path, std::string raw_member, Handler handler);
  void add(std::string method, std::string path, Handler handler);

  const Route* find(std::string_view path) const;
  // Every registered path, sorted (tests walk the whole table).
  std::vector<std::string> paths() const;

 private:
  std::unordered_map<std::string, Route> m_routes;
};

}  // namespace tessaro::service
