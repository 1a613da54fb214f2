/*
 * Declares the schema migrations for conversations and their messages.
 */
#pragma once

#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::conversations {

std::vector<storage::Migration> conversation_migrations();

}  // namespace tessaro::service::conversations
