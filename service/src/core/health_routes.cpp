#include "core/health_routes.hpp"

namespace tessaro::service {

void register_health_routes(Router& router, const ServiceContext&) {
  // A fixed answer for load balancers and for the throughput baseline: no store, no token.
  router.post("/api/health", [](const Call&) { return Reply::ok({}, "ok"); });
}

}  // namespace tessaro::service
