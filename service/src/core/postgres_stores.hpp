#pragma once

#include <string>
#include <vector>

#include "core/family.hpp"
#include "core/secrets.hpp"
#include "core/stores.hpp"
#include "storage/postgres_database.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service {

// The families whose records cannot live on PostgreSQL yet (a schema step without PostgreSQL
// text, or no PostgreSQL store), in list order; empty when the whole service can.
std::vector<std::string> families_without_postgres(const std::vector<Family>& families);

// The stores on one PostgreSQL database (already migrated), shared with every other process on
// it. Call only when families_without_postgres() is empty.
Stores make_postgres_stores(storage::postgres::Database& database, const Config& config,
                            const Secrets& secrets);

}  // namespace tessaro::service
