#pragma once

#include "core/secrets.hpp"
#include "core/stores.hpp"
#include "storage/database.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {

// The stores on one SQLite database (already migrated). Provider credentials are sealed with a
// key derived from `secrets`; sign-in attempts are counted against `config.signin_limits`.
Stores make_sqlite_stores(storage::Database& database, const Config& config,
                          const Secrets& secrets);

}  // namespace tessaro::service
