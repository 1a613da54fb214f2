#include "conversations/conversation_migrations.hpp"

namespace tessaro::service::conversations {

std::vector<storage::Migration> conversation_migrations() {
  return {
      {"conversations-1-conversations-messages", R"sql(
CREATE TABLE conversations (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  model_name TEXT NOT NULL,
  model_type TEXT NOT NULL,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  favorited_at INTEGER NOT NULL DEFAULT 0,
  is_open INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  active_at INTEGER NOT NULL
);
CREATE INDEX conversations_by_activity ON conversations(user_id, active_at DESC, id DESC);
CREATE INDEX conversations_favorites ON conversations(user_id, is_favorite, favorited_at DESC);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  conversation_id INTEGER NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  idx INTEGER NOT NULL,
  role TEXT NOT NULL,
  html TEXT NOT NULL,
  content TEXT NOT NULL,
  reasoning TEXT NOT NULL DEFAULT '',
  is_collapse INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (conversation_id, idx)
);
)sql",
       R"sql(
CREATE TABLE conversations (
  id BIGINT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  model_name TEXT NOT NULL,
  model_type TEXT NOT NULL,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  favorited_at BIGINT NOT NULL DEFAULT 0,
  is_open INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  active_at BIGINT NOT NULL
);
CREATE INDEX conversations_by_activity ON conversations(user_id, active_at DESC, id DESC);
CREATE INDEX conversations_favorites ON conversations(user_id, is_favorite, favorited_at DESC);
CREATE TABLE messages (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  conversation_id BIGINT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  idx BIGINT NOT NULL,
  role TEXT NOT NULL,
  html TEXT NOT NULL,
  content TEXT NOT NULL,
  reasoning TEXT NOT NULL DEFAULT '',
  is_collapse INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  UNIQUE (conversation_id, idx)
);
)sql"},
  };
}

}  // namespace tessaro::service::conversations
