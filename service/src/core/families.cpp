// The list of path families. Adding a family: one line here, everything else in its folder.
#include "account/account_migrations.hpp"
#include "account/account_routes.hpp"
#include "core/family.hpp"
#include "conversations/conversation_migrations.hpp"
#include "conversations/conversation_routes.hpp"
#include "core/health_routes.hpp"
#include "records/item_ids.hpp"
#include "records/records_family.hpp"

namespace tessaro::service {

std::vector<Family> all_families() {
  return {
      {"health", {}, register_health_routes},
      {"account", account::account_migrations(), account::register_account_routes},
      {"records", records::item_id_migrations(), records::register_no_routes},
      {"conversations", conversations::conversation_migrations(),
       conversations::register_conversation_routes},
  };
}

}  // namespace tessaro::service
