// The list of path families. Adding a family: one line here, everything else in its folder.
#include "account/account_migrations.hpp"
#include "account/account_routes.hpp"
#include "ai/ai_migrations.hpp"
#include "ai/ai_routes.hpp"
#include "conversations/conversation_migrations.hpp"
#include "conversations/conversation_routes.hpp"
#include "core/family.hpp"
#include "core/health_routes.hpp"
#include "documents/document_migrations.hpp"
#include "documents/document_routes.hpp"
#include "models/models_migrations.hpp"
#include "models/models_routes.hpp"
#include "records/item_ids.hpp"
#include "records/records_family.hpp"

namespace tessaro::service {

// Migrations are concatenated in the order listed here. A family with no schema passes an empty
// list, and one with no routes still supplies a register function.
std::vector<Family> all_families() {
  // Each entry gives the name, the migrations and the register function, in the order of Family's
  // fields.
  return {
      {"health", {}, register_health_routes},
      {"account", account::account_migrations(), account::register_account_routes},
      {"records", records::item_id_migrations(), records::register_no_routes},
      {"conversations", conversations::conversation_migrations(),
       conversations::register_conversation_routes},
      {"models", models::models_migrations(), models::register_models_routes},
      {"documents", documents::document_migrations(), documents::register_document_routes},
      {"ai", ai::ai_migrations(), ai::register_ai_routes},
  };
}

// Migrations come in family order, and within a family in its own list order. Nothing is sorted or
// deduplicated, and an empty family list gives no migrations.
std::vector<storage::Migration> migrations_of(const std::vector<Family>& families) {
  std::vector<storage::Migration> migrations;
  for (const Family& family : families) {
    migrations.insert(migrations.end(), family.migrations.begin(), family.migrations.end());
  }
  return migrations;
}

}  // namespace tessaro::service
