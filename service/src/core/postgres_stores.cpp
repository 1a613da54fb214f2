/*
 * Checks whether every registered family can keep its records in PostgreSQL, and builds the
 * PostgreSQL-backed stores when it can. families_without_postgres looks at each family's
 * migrations and at a fixed list of names that have stores. The service calls it before connecting
 * and calls make_postgres_stores only after it comes back empty.
 */
#include "core/postgres_stores.hpp"

#include <algorithm>
#include <set>

#include "account/account_store.hpp"
#include "ai/postgres_ai_store.hpp"
#include "conversations/postgres_conversation_store.hpp"
#include "documents/postgres_document_stores.hpp"
#include "models/postgres_model_stores.hpp"

namespace tessaro::service {
namespace {

// The families whose stores make_postgres_stores() makes; a family joins once its store and
// every schema step of it speak PostgreSQL.
const std::set<std::string>& families_with_stores() {
  // A static local, built on the first call. A family name missing from this list is reported as
  // missing even when all its migrations carry PostgreSQL text.
  static const std::set<std::string> names = {"health",    "account", "records", "conversations",
                                              "documents", "models",  "ai"};
  return names;
}

}  // namespace

std::vector<std::string> families_without_postgres(const std::vector<Family>& families) {
  std::vector<std::string> missing;
  for (const Family& family : families) {
    // A family with no migrations passes this test, because all_of over an empty range is true. A
    // single migration with empty postgres_sql fails it.
    const bool schema = std::all_of(
        family.migrations.begin(), family.migrations.end(),
        [](const storage::Migration& migration) { return !migration.postgres_sql.empty(); });
    // Names come out in the order of `families`, and a name that appears twice is listed twice.
    if (!schema || !families_with_stores().contains(family.name)) missing.push_back(family.name);
  }
  return missing;
}

Stores make_postgres_stores(storage::postgres::Database& database, const Config& config,
                            const Secrets& secrets) {
  // One key, derived under the "provider" context, is handed to both the model store and the
  // provider store.
  const models::SecretBox provider_box(secrets.derive("provider"));
  Stores stores;
  stores.accounts = account::make_postgres_account_store(database, config.signin_limits);
  stores.conversations = conversations::make_postgres_conversation_store(database);
  stores.documents = documents::make_postgres_document_store(database);
  stores.document_index = documents::make_postgres_document_index(database);
  stores.models = models::make_postgres_model_store(database, provider_box);
  stores.model_types = models::make_postgres_model_type_store(database);
  stores.providers = models::make_postgres_provider_store(database, provider_box);
  stores.ai = ai::make_postgres_ai_store(database);
  return stores;
}

}  // namespace tessaro::service
