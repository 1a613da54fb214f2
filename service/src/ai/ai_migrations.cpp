/*
 * Builds the schema step for searching conversation messages and storing their embeddings, as one
 * migration with a script for each engine. Both scripts take a message's searchable text from its
 * stored JSON content by the same rules. Each keeps a search table in step through triggers on
 * messages and back-fills it from existing rows. The SQLite script splices in an SQL expression
 * made by searchable_text, while the PostgreSQL script puts the same rules in a function.
 */
#include "ai/ai_migrations.hpp"

namespace tessaro::service::ai {
namespace {

// The searchable text of a message's stored content (JSON text: a string, or an array of
// parts whose text parts count). `X` stands for the column reference.
std::string searchable_text(const std::string& column) {
  // Cases in order: a JSON string gives its value. A JSON array gives the text of its parts typed
  // "text", joined by newlines (char(10)), or '' when there are none. Other valid JSON gives '',
  // and text that is not valid JSON is searched as stored.
  std::string expression = R"sql(CASE
    WHEN json_valid(X) AND json_type(X) = 'text' THEN json_extract(X, '$')
    WHEN json_valid(X) AND json_type(X) = 'array' THEN coalesce((
      SELECT group_concat(json_extract(part.value, '$.text'), char(10))
      FROM json_each(X) AS part
      WHERE json_extract(part.value, '$.type') = 'text'), '')
    WHEN json_valid(X) THEN ''
    ELSE X END)sql";
  // Every uppercase X in the template is replaced, so the template may hold no other X; the index
  // skips past the inserted column, so an X inside the column name is not rewritten.
  for (size_t at = 0; (at = expression.find('X', at)) != std::string::npos;) {
    expression.replace(at, 1, column);
    at += column.size();
  }
  return expression;
}

// PostgreSQL: the same searchable text from a function, a trigram index that answers the
// searches' substring matches (Chinese as well as English: the index only narrows the rows, the
// match itself decides), and the same triggers. The body is compared byte-wise ("C"), so ILIKE
// folds ASCII letters only, as the search's scoring does.
constexpr const char* kPostgresMessageSearch = R"sql(
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE FUNCTION message_search_text(content TEXT) RETURNS TEXT
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  parsed json;
BEGIN
  parsed := content::json;
  CASE json_typeof(parsed)
    WHEN 'string' THEN
      RETURN parsed #>> '{}';
    WHEN 'array' THEN
      RETURN coalesce((
        SELECT string_agg(part.value ->> 'text', E'\n' ORDER BY part.n)
        FROM json_array_elements(parsed) WITH ORDINALITY AS part(value, n)
        WHERE part.value ->> 'type' = 'text'), '');
    ELSE
      RETURN '';
  END CASE;
EXCEPTION WHEN others THEN
  -- Not JSON, or a string PostgreSQL cannot hold as text (an escaped NUL): the stored content
  -- is searched as it is.
  RETURN content;
END $$;
CREATE TABLE message_search (
  message_id BIGINT PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL,
  conversation_id BIGINT NOT NULL,
  body TEXT COLLATE "C" NOT NULL
);
CREATE INDEX message_search_by_user ON message_search(user_id, message_id DESC);
CREATE INDEX message_search_body ON message_search USING gin (body gin_trgm_ops);
CREATE FUNCTION message_search_insert() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO message_search (message_id, user_id, conversation_id, body)
  SELECT NEW.id, c.user_id, NEW.conversation_id, message_search_text(NEW.content)
  FROM conversations AS c WHERE c.id = NEW.conversation_id;
  RETURN NULL;
END $$;
CREATE TRIGGER message_search_insert AFTER INSERT ON messages
  FOR EACH ROW EXECUTE FUNCTION message_search_insert();
CREATE FUNCTION message_search_update() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE message_search SET body = message_search_text(NEW.content) WHERE message_id = NEW.id;
  RETURN NULL;
END $$;
CREATE TRIGGER message_search_update AFTER UPDATE OF content ON messages
  FOR EACH ROW EXECUTE FUNCTION message_search_update();
INSERT INTO message_search (message_id, user_id, conversation_id, body)
  SELECT m.id, c.user_id, m.conversation_id, message_search_text(m.content)
  FROM messages AS m JOIN conversations AS c ON c.id = m.conversation_id;
CREATE TABLE message_embeddings (
  message_id BIGINT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  model TEXT NOT NULL,
  vector TEXT NOT NULL,  -- hex of the float32 values
  PRIMARY KEY (message_id, model)
);
)sql";

}  // namespace

std::vector<storage::Migration> ai_migrations() {
  // new.content is the messages row inside the insert and update triggers; the back-fill below
  // uses m.content instead.
  const std::string fresh = searchable_text("new.content");
  // The single entry holds the migration's name, the SQLite script and the PostgreSQL script. In
  // SQLite the fts5 table's rowid is the message id, which is how the update and delete triggers
  // find the row. user_id and conversation_id are stored unindexed, and the trigram tokenizer
  // matches substrings.
  return {
      {"ai-1-message-search",
       R"sql(
CREATE VIRTUAL TABLE message_search USING fts5(
  body, user_id UNINDEXED, conversation_id UNINDEXED, tokenize = 'trigram');
CREATE TRIGGER message_search_insert AFTER INSERT ON messages BEGIN
  INSERT INTO message_search(rowid, body, user_id, conversation_id)
  SELECT new.id, )sql" +
           fresh + R"sql(, c.user_id, new.conversation_id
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
  SELECT m.id, )sql" +
           searchable_text("m.content") +
           R"sql(, c.user_id, m.conversation_id
  FROM messages AS m JOIN conversations AS c ON c.id = m.conversation_id;
CREATE TABLE message_embeddings (
  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  model TEXT NOT NULL,
  vector TEXT NOT NULL,  -- hex of the float32 values
  PRIMARY KEY (message_id, model)
) WITHOUT ROWID;
)sql",
       kPostgresMessageSearch},
  };
}

}  // namespace tessaro::service::ai
