/*
 * Implements the same AI store interface over SQLite. Terms of at least three characters go
 * through the FTS5 table; shorter terms use a LIKE scan. The message_search rowid serves as the
 * message id. Each method runs in one read or write transaction, embeddings are stored as hex
 * text, and the store borrows the database.
 */
#include "ai/ai_store.hpp"
#include "ai/search_patterns.hpp"
#include "ai/utf8_text.hpp"
#include "ai/vector_text.hpp"

namespace tessaro::service::ai {
namespace {

using storage::Transaction;

class SqliteAiStore final : public AiStore {
 public:
  explicit SqliteAiStore(storage::Database& database) : m_database(database) {}

  std::vector<SearchCandidate> containing(int64_t user_id, const std::string& term,
                                          size_t limit) override {
    return m_database.read([&](Transaction& tx) {
      // This is the same three-character threshold that the PostgreSQL store uses.
      const bool indexed = utf8_length(term) >= 3;
      // Indexed hits come in FTS rank order, best first. LIKE hits come newest first.
      auto statement =
          indexed ? tx.prepare(
                        "SELECT rowid, conversation_id, body FROM message_search "
                        "WHERE message_search MATCH ?1 AND user_id = ?2 ORDER BY rank LIMIT ?3")
                  : tx.prepare(
                        "SELECT rowid, conversation_id, body FROM message_search "
                        "WHERE body LIKE ?1 ESCAPE '\\' AND user_id = ?2 "
                        "ORDER BY rowid DESC LIMIT ?3");
      // The term is bound as a quoted phrase or as an escaped pattern, so its quotes, percent
      // signs and underscores match literally.
      statement.bind_all(indexed ? fts_phrase(term) : like_pattern(term), user_id,
                         static_cast<int64_t>(limit));
      std::vector<SearchCandidate> found;
      while (statement.step()) {
        found.push_back({statement.integer(0), statement.integer(1), statement.text(2)});
      }
      return found;
    });
  }

  std::vector<SearchCandidate> without_embedding(int64_t user_id, const std::string& model,
                                                 size_t limit) override {
    return m_database.read([&](Transaction& tx) {
      // Takes the newest messages with a non-empty body that have no vector under this model name.
      auto statement = tx.prepare(
          "SELECT s.rowid, s.conversation_id, s.body FROM message_search AS s "
          "WHERE s.user_id = ?1 AND s.body <> '' AND NOT EXISTS ("
          "  SELECT 1 FROM message_embeddings AS e WHERE e.message_id = s.rowid AND e.model = ?2) "
          "ORDER BY s.rowid DESC LIMIT ?3");
      statement.bind_all(user_id, model, static_cast<int64_t>(limit));
      std::vector<SearchCandidate> found;
      while (statement.step()) {
        found.push_back({statement.integer(0), statement.integer(1), statement.text(2)});
      }
      return found;
    });
  }

  void keep_embeddings(const std::string& model,
                       const std::vector<StoredEmbedding>& embeddings) override {
    m_database.write([&](Transaction& tx) {
      for (const StoredEmbedding& embedding : embeddings) {
        // Selecting from messages writes nothing for a message that no longer exists. INSERT OR
        // REPLACE overwrites a row that collides on a uniqueness constraint.
        tx.exec(
            "INSERT OR REPLACE INTO message_embeddings(message_id, model, vector) "
            "SELECT id, ?2, ?3 FROM messages WHERE id = ?1",
            embedding.message_id, model, hex_of(embedding.vector));
      }
    });
  }

  std::vector<StoredEmbedding> embeddings(int64_t user_id, const std::string& model) override {
    return m_database.read([&](Transaction& tx) {
      // The owner is checked through the message's conversation, and the query returns every match
      // with no limit.
      auto statement = tx.prepare(
          "SELECT e.message_id, m.conversation_id, e.vector FROM message_embeddings AS e "
          "JOIN messages AS m ON m.id = e.message_id "
          "JOIN conversations AS c ON c.id = m.conversation_id "
          "WHERE c.user_id = ?1 AND e.model = ?2");
      statement.bind_all(user_id, model);
      std::vector<StoredEmbedding> found;
      while (statement.step()) {
        found.push_back({statement.integer(0), statement.integer(1), vector_of(statement.text(2))});
      }
      return found;
    });
  }

 private:
  storage::Database& m_database;
};

}  // namespace

// The returned store borrows the database and does not own it.
std::unique_ptr<AiStore> make_sqlite_ai_store(storage::Database& database) {
  return std::make_unique<SqliteAiStore>(database);
}

}  // namespace tessaro::service::ai
