#include "ai/ai_migrations.hpp"

namespace tessaro::service::ai {
namespace {

// The searchable text of a message's stored content (JSON text: a string, or an array of
// parts whose text parts count). `X` stands for the column reference.
std::string searchable_text(const std::string& column) {
  std::string expression = R"sql(CASE
    WHEN json_valid(X) AND json_type(X) = 'text' THEN json_extract(X, '$')
    WHEN json_valid(X) AND json_type(X) = 'array' THEN coalesce((
      SELECT group_concat(json_extract(part.value, '$.text'), char(10))
      FROM json_each(X) AS part
      WHERE json_extract(part.value, '$.type') = 'text'), '')
    WHEN json_valid(X) THEN ''
    ELSE X END)sql";
  for (size_t at = 0; (at = expression.find('X', at)) != std::string::npos;) {
    expression.replace(at, 1, column);
    at += column.size();
  }
  return expression;
}

}  // namespace

std::vector<storage::Migration> ai_migrations() {
  const std::string fresh = searchable_text("new.content");
  return {
      {"ai-1-message-search", R"sql(
CREATE VIRTUAL TABLE message_search USING fts5(
  body, user_id UNINDEXED, conversation_id UNINDEXED, tokenize = 'trigram');
CREATE TRIGGER message_search_insert AFTER INSERT ON messages BEGIN
  INSERT INTO message_search(rowid, body, user_id, conversation_id)
  SELECT new.id, )sql" + fresh + R"sql(, c.user_id, new.conversation_id
  FROM conversations AS c WHERE c.id = new.conversation_id;
END;
CREATE TRIGGER message_search_update AFTER UPDATE OF content ON messages BEGIN
  UPDATE message_search SET body = )sql" +
                                  fresh + R"sql( WHERE rowid = new.id;
END;
CREATE TRIGGER message_search_delete AFTER DELETE ON messages BEGIN
  DELETE FROM message_search WHERE rowid = old.id;
END;
INSERT INTO message_search(rowid, body, user_id, conversation_id)
  SELECT m.id, )sql" + searchable_text("m.content") +
                                  R"sql(, c.user_id, m.conversation_id
  FROM messages AS m JOIN conversations AS c ON c.id = m.conversation_id;
CREATE TABLE message_embeddings (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  model TEXT NOT NULL,
  vector TEXT NOT NULL,  -- hex of the float32 values
  PRIMARY KEY (message_id, model)
) WITHOUT ROWID;
)sql"},
  };
}

}  // namespace tessaro::service::ai
