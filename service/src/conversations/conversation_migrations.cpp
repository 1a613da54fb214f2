/*
 * Gives the schema steps for conversations: one migration, built with storage::both_engines, that
 * creates both tables. A conversation belongs to a user and a message to a conversation, and each
 * is deleted with its owner by cascade. UNIQUE (conversation_id, idx) lets each position be used
 * once per conversation.
 */
#include "conversations/conversation_migrations.hpp"

#include "storage/migration_text.hpp"

namespace tessaro::service::conversations {

std::vector<storage::Migration> conversation_migrations() {
  // The indexes follow the two list orders: by activity, newest first with id as tie-break, and
  // favourites by when they were favourited.
  return {
      // A conversation's id comes from the id sequence it shares with documents.
      storage::both_engines("conversations-1-conversations-messages", R"sql(
CREATE TABLE conversations (
  id {{bigint}} PRIMARY KEY,
  user_id {{bigint}} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  model_name TEXT NOT NULL,
  model_type TEXT NOT NULL,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  favorited_at {{bigint}} NOT NULL DEFAULT 0,
  is_open INTEGER NOT NULL DEFAULT 0,
  created_at {{bigint}} NOT NULL,
  active_at {{bigint}} NOT NULL
);
CREATE INDEX conversations_by_activity ON conversations(user_id, active_at DESC, id DESC);
CREATE INDEX conversations_favorites ON conversations(user_id, is_favorite, favorited_at DESC);
CREATE TABLE messages (
  id {{id}},
  conversation_id {{bigint}} NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  idx {{bigint}} NOT NULL,
  role TEXT NOT NULL,
  html TEXT NOT NULL,
  content TEXT NOT NULL,
  reasoning TEXT NOT NULL DEFAULT '',
  is_collapse INTEGER NOT NULL DEFAULT 0,
  created_at {{bigint}} NOT NULL,
  UNIQUE (conversation_id, idx)
);
)sql"),
  };
}

}  // namespace tessaro::service::conversations
