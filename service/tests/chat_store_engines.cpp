/*
 * Builds the account, conversation and AI stores on either a fresh SQLite file or a fresh
 * PostgreSQL database, both migrated with the same joined schema, so one parameterised suite can
 * check that the two engines give the same answers. Each engine maker migrates on a short-lived
 * connection first and only then opens the stores the test uses. It also keeps a closure that
 * opens a second, independent set of stores on the same database. new_user signs a user up through
 * the account store by issuing a code and then signing in with it.
 */
#include "chat_store_engines.hpp"

#include <filesystem>

#include "account/account_migrations.hpp"
#include "ai/ai_migrations.hpp"
#include "ai/postgres_ai_store.hpp"
#include "conversations/conversation_migrations.hpp"
#include "conversations/postgres_conversation_store.hpp"
#include "engine_fixtures.hpp"
#include "postgres_test_database.hpp"
#include "records/item_ids.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::testing {
namespace {

// The families these stores need, in the service's order.
std::vector<storage::Migration> chat_schema() {
  return joined_migrations({account::account_migrations(), records::item_id_migrations(),
                            conversations::conversation_migrations(), ai::ai_migrations()});
}

ChatStores sqlite_stores(const std::filesystem::path& file) {
  // The shared_ptr becomes ChatStores::database, which is declared first and therefore destroyed
  // after the stores that were made from a reference to it.
  std::shared_ptr<storage::Database> database = storage::Database::open(file);
  return {database, account::make_sqlite_account_store(*database),
          conversations::make_sqlite_conversation_store(*database),
          ai::make_sqlite_ai_store(*database)};
}

ChatStores postgres_stores(const std::string& address) {
  std::shared_ptr<storage::postgres::Database> database =
      storage::postgres::Database::connect(address);
  return {database, account::make_postgres_account_store(*database),
          conversations::make_postgres_conversation_store(*database),
          ai::make_postgres_ai_store(*database)};
}

}  // namespace

int64_t ChatEngine::new_user(const std::string& phone) {
  // A fixed clock: the code stays valid for 600 seconds and sign-in happens at the same moment,
  // well inside that window.
  constexpr int64_t now = 1'800'000'000;
  stores.accounts->issue_code({phone, "10.0.0.1", "nonce-" + phone, now + 600, "h"}, now);
  return stores.accounts->sign_in({phone, "10.0.0.1", "h", "token-" + phone, "d"}, now).user_id;
}

ChatEngine sqlite_chat_engine() {
  // Only the folder's keep handle outlives this function, stored in ChatEngine::folder so the file
  // is removed after the stores close.
  const ScratchFolder folder = scratch_folder("tessaro-chat-engine");
  const auto file = folder.path / "tessaro.db";
  // Migration uses a temporary connection that closes at the end of this statement, before the
  // stores the test uses are opened.
  storage::Database::open(file)->migrate(chat_schema());
  return {folder.keep, sqlite_stores(file), [file] { return sqlite_stores(file); }};
}

ChatEngine postgres_chat_engine() {
  const std::string address = fresh_postgres_database();
  storage::postgres::Database::connect(address)->migrate(chat_schema());
  // PostgreSQL has no scratch folder to keep alive, so folder is null.
  return {nullptr, postgres_stores(address), [address] { return postgres_stores(address); }};
}

}  // namespace tessaro::service::testing
