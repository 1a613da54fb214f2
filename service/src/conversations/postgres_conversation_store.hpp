#pragma once

// The conversations family's store on PostgreSQL, behind the same interface as on SQLite.

#include <memory>

#include "conversations/conversation_store.hpp"

namespace tessaro::service::storage::postgres {
class Database;
}

namespace tessaro::service::conversations {

std::unique_ptr<ConversationStore> make_postgres_conversation_store(
    storage::postgres::Database& database);

}  // namespace tessaro::service::conversations
