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

// How a refusal travels on the transport. Every path the interface calls through its request
// wrapper answers HTTP 200 and puts the outcome in Status; the two sign-in paths are judged by
// the HTTP status, so their refusals carry it there as well.
enum class HttpStatusRule { always_ok, mirror_refusals };

struct Route {
  std::string method;
  Handler handler;
  HttpStatusRule http_rule = HttpStatusRule::always_ok;
};

// One handler per path. Path families register their routes from their own
// `register_*_routes(Router&, const ServiceContext&)` function.
class Router {
 public:
  // Registers a POST handler; a second registration of one path is a programming error.
  void post(std::string path, Handler handler, HttpStatusRule rule = HttpStatusRule::always_ok);
  void add(std::string method, std::string path, Handler handler, HttpStatusRule rule);

  const Route* find(std::string_view path) const;
  // Every registered path, sorted (tests walk the whole table).
  std::vector<std::string> paths() const;

 private:
  std::unordered_map<std::string, Route> m_routes;
};

}  // namespace tessaro::service
