// The list of path families. Adding a family: one line here, everything else in its folder.
#include "account/account_migrations.hpp"
#include "account/account_routes.hpp"
#include "core/family.hpp"
#include "core/health_routes.hpp"

namespace tessaro::service {

std::vector<Family> all_families() {
  return {
      {"health", {}, register_health_routes},
      {"account", account::account_migrations(), account::register_account_routes},
  };
}

}  // namespace tessaro::service
