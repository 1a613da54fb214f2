#pragma once

// The AI family's store (message search and embeddings) on PostgreSQL, behind the same
// interface as on SQLite.

#include <memory>

#include "ai/ai_store.hpp"

namespace tessaro::service::storage::postgres {
class Database;
}

namespace tessaro::service::ai {

std::unique_ptr<AiStore> make_postgres_ai_store(storage::postgres::Database& database);

}  // namespace tessaro::service::ai
