#pragma once

#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::ai {

// The search index over conversation messages (kept in step by triggers on the messages
// table, so every path that writes messages keeps it current) and stored embeddings. Runs
// after the conversations family's migrations.
std::vector<storage::Migration> ai_migrations();

}  // namespace tessaro::service::ai
