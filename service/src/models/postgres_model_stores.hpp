#pragma once

// The models family's stores on PostgreSQL, behind the same interfaces as on SQLite.

#include <memory>
#include <optional>
#include <string>

#include "core/secrets.hpp"
#include "models/model_store.hpp"
#include "models/model_type_store.hpp"
#include "models/provider_store.hpp"
#include "models/secret_box.hpp"

namespace tessaro::service::storage::postgres {
class Database;
}  // namespace tessaro::service::storage::postgres

namespace tessaro::service::models {

std::unique_ptr<ProviderStore> make_postgres_provider_store(storage::postgres::Database& database,
                                                            SecretBox box);
std::unique_ptr<ModelStore> make_postgres_model_store(storage::postgres::Database& database,
                                                      SecretBox box);
std::unique_ptr<ModelTypeStore> make_postgres_model_type_store(
    storage::postgres::Database& database);

// Why the service must not start with `key` on this database (see sealed_values.hpp).
std::optional<std::string> sealed_values_problem(storage::postgres::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file);

}  // namespace tessaro::service::models
