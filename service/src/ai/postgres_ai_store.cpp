/*
 * Implements the AI store over PostgreSQL: it finds messages that contain a search term, lists
 * messages that still lack an embedding for a model, saves embeddings, and reads back all of a
 * user's embeddings for a model. Each method runs its SQL in one read or write transaction of the
 * database object and turns the rows into the interface's plain structs. Embedding vectors are
 * stored as hex text, written with hex_of and read back with vector_of. The store only holds a
 * reference to the database, so the database must outlive it.
 */
#include "ai/postgres_ai_store.hpp"

#include "ai/search_patterns.hpp"
#include "ai/utf8_text.hpp"
#include "ai/vector_text.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::ai {
namespace {

using storage::postgres::Rows;
using storage::postgres::Transaction;

// Expects the columns in the order message id, conversation id, body, which is how every candidate
// query here selects them.
std::vector<SearchCandidate> read_candidates(const Rows& rows) {
  std::vector<SearchCandidate> found;
  found.reserve(rows.size());
  for (int row = 0; row < rows.size(); ++row) {
    found.push_back({rows.integer(row, 0), rows.integer(row, 1), rows.text(row, 2)});
  }
  return found;
}

class PostgresAiStore final : public AiStore {
 public:
  explicit PostgresAiStore(storage::postgres::Database& database) : m_database(database) {}

  std::vector<SearchCandidate> containing(int64_t user_id, const std::string& term,
                                          size_t limit) override {
    // ILIKE's escape character is the backslash like_pattern() uses. Terms long enough to have
    // trigrams are narrowed by the trigram index, and the messages the term makes up most of
    // come first, as the score judges them (the full-text rank's part on SQLite); shorter ones
    // scan the user's messages, newest first.
    const auto limit_value = static_cast<int64_t>(limit);
    return m_database.read([&](Transaction& tx) {
      // The threshold counts characters, not bytes, so a two-character Chinese term of six bytes
      // still takes the plain scan below.
      if (utf8_length(term) >= 3) {
        // The ORDER BY score is the share of the body's characters taken up by the term. For the
        // body "cat cat" (7 characters) and the term "cat", removing both hits leaves 1 character,
        // so the score is 6/7 ≈ 0.857. greatest(..., 1) keeps an empty body from dividing by zero.
        return read_candidates(tx.query(
            "SELECT message_id, conversation_id, body FROM message_search "
            "WHERE user_id = $1 AND body ILIKE $2 "
            "ORDER BY (length(body) - length(replace(lower(body), lower($3 COLLATE \"C\"), "
            "''))) / greatest(length(body), 1)::float8 DESC, message_id DESC LIMIT $4",
            user_id, like_pattern(term), term, limit_value));
      }
      // Without a trigram narrowing, the newest messages come first, so the limit keeps the most
      // recent hits.
      return read_candidates(
          tx.query("SELECT message_id, conversation_id, body FROM message_search "
                   "WHERE user_id = $1 AND body ILIKE $2 ORDER BY message_id DESC LIMIT $3",
                   user_id, like_pattern(term), limit_value));
    });
  }

  // Skips empty bodies, takes the newest messages first, and leaves out any message that already
  // has a vector under this model name.
  std::vector<SearchCandidate> without_embedding(int64_t user_id, const std::string& model,
                                                 size_t limit) override {
    return m_database.read([&](Transaction& tx) {
      return read_candidates(
          tx.query("SELECT s.message_id, s.conversation_id, s.body FROM message_search AS s "
                   "WHERE s.user_id = $1 AND s.body <> '' AND NOT EXISTS ("
                   "  SELECT 1 FROM message_embeddings AS e "
                   "  WHERE e.message_id = s.message_id AND e.model = $2) "
                   "ORDER BY s.message_id DESC LIMIT $3",
                   user_id, model, static_cast<int64_t>(limit)));
    });
  }

  void keep_embeddings(const std::string& model,
                       const std::vector<StoredEmbedding>& embeddings) override {
    m_database.write([&](Transaction& tx) {
      for (const StoredEmbedding& embedding : embeddings) {
        // The SELECT from messages writes nothing when the message no longer exists. ON CONFLICT
        // replaces the vector, so storing the same message twice keeps only the latest one.
        tx.exec(
            "INSERT INTO message_embeddings (message_id, model, vector) "
            "SELECT id, $2, $3 FROM messages WHERE id = $1 "
            "ON CONFLICT (message_id, model) DO UPDATE SET vector = excluded.vector",
            embedding.message_id, model, hex_of(embedding.vector));
      }
    });
  }

  std::vector<StoredEmbedding> embeddings(int64_t user_id, const std::string& model) override {
    return m_database.read([&](Transaction& tx) {
      // The owner is checked through the message's conversation. The query has no limit, so every
      // stored vector of the user for this model is returned.
      const Rows rows = tx.query(
          "SELECT e.message_id, m.conversation_id, e.vector FROM message_embeddings AS e "
          "JOIN messages AS m ON m.id = e.message_id "
          "JOIN conversations AS c ON c.id = m.conversation_id "
          "WHERE c.user_id = $1 AND e.model = $2",
          user_id, model);
      std::vector<StoredEmbedding> found;
      found.reserve(rows.size());
      for (int row = 0; row < rows.size(); ++row) {
        found.push_back({rows.integer(row, 0), rows.integer(row, 1), vector_of(rows.text(row, 2))});
      }
      return found;
    });
  }

 private:
  storage::postgres::Database& m_database;
};

}  // namespace

// The returned store borrows the database and does not own it.
std::unique_ptr<AiStore> make_postgres_ai_store(storage::postgres::Database& database) {
  return std::make_unique<PostgresAiStore>(database);
}

}  // namespace tessaro::service::ai
