/*
 * Builds the service's full route table on a scratch data folder. It loads or creates secrets,
 * opens a SQLite database, migrates it for every family, and wires stores, a capturing sender, the
 * system clock and a vendor gate into a context. Each family then registers its routes on one
 * router. The inner scope ends before the folder is removed, so the database and log are closed
 * first.
 */
#include "route_table.hpp"

#include <chrono>
#include <filesystem>

#include "ai/vendor_gate.hpp"
#include "core/context.hpp"
#include "core/family.hpp"
#include "core/log.hpp"
#include "core/secrets.hpp"
#include "core/sqlite_stores.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {

std::vector<std::string> route_table() {
  const auto dir = make_temp_dir("tessaro-routes");
  std::vector<std::string> paths;
  {
    Config config;
    config.data_dir = dir;
    Logger log(dir / "service.log", false);
    const Secrets secrets = Secrets::load_or_create(dir);
    auto database = storage::Database::open(dir / "routes.db");
    const auto families = all_families();
    database->migrate(migrations_of(families));
    CapturingSender sender;
    const Stores stores = make_sqlite_stores(*database, config, secrets);
    const ServiceContext context{config,
                                 stores,
                                 log,
                                 secrets,
                                 sender,
                                 [] { return std::chrono::system_clock::now(); },
                                 std::make_shared<ai::VendorGate>(ai::VendorCallLimits{})};
    Router router;
    for (const Family& family : families) family.register_routes(router, context);
    // Only the paths are kept; the router and context are discarded when the scope closes.
    paths = router.paths();
  }
  std::filesystem::remove_all(dir);
  return paths;
}

}  // namespace tessaro::service::testing
