/*
 * Builds every store of the service on one SQLite database by calling each family's SQLite factory
 * with the same database and collecting the results into one Stores value.
 */
#include "core/sqlite_stores.hpp"

#include "account/account_store.hpp"
#include "ai/ai_store.hpp"
#include "conversations/conversation_store.hpp"
#include "documents/document_index.hpp"
#include "documents/document_store.hpp"
#include "models/model_store.hpp"
#include "models/model_type_store.hpp"
#include "models/provider_store.hpp"
#include "models/secret_box.hpp"

namespace tessaro::service {

Stores make_sqlite_stores(storage::Database& database, const Config& config,
                          const Secrets& secrets) {
  // One box, keyed by secrets.derive("provider"), is handed to both the model and the provider
  // store, so both seal provider credentials with the same key.
  const models::SecretBox provider_box(secrets.derive("provider"));
  Stores stores;
  stores.accounts = account::make_sqlite_account_store(database, config.signin_limits);
  stores.conversations = conversations::make_sqlite_conversation_store(database);
  stores.documents = documents::make_sqlite_document_store(database);
  stores.document_index = documents::make_sqlite_document_index(database);
  stores.models = models::make_sqlite_model_store(database, provider_box);
  stores.model_types = models::make_sqlite_model_type_store(database);
  stores.providers = models::make_sqlite_provider_store(database, provider_box);
  stores.ai = ai::make_sqlite_ai_store(database);
  return stores;
}

}  // namespace tessaro::service
