#include "ai/search_patterns.hpp"
#include "documents/postgres_document_stores.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::documents {
namespace {

using storage::postgres::Rows;
using storage::postgres::Transaction;

// The index's rows are made and named by the triggers of the documents' schema; this keeps
// their text and reads them.
class PostgresDocumentIndex final : public DocumentIndex {
 public:
  explicit PostgresDocumentIndex(storage::postgres::Database& database) : m_db(database) {}

  bool keep(int64_t user_id, int64_t document_id, const std::string& text,
            int64_t received_us) override {
    return m_db.write([&](Transaction& tx) {
      if (tx.query("SELECT 1 FROM document_search_queue AS q JOIN documents AS d "
                   "ON d.id = q.document_id WHERE q.document_id = $1 AND q.received_us = $2 "
                   "AND d.user_id = $3",
                   document_id, received_us, user_id)
              .empty()) {
        return false;
      }
      // An autosave often changes marks only: the same text needs no new index entry.
      tx.exec(
          "INSERT INTO document_search (document_id, user_id, name, body) "
          "SELECT id, user_id, name, $2 FROM documents WHERE id = $1 "
          "ON CONFLICT (document_id) DO UPDATE SET body = excluded.body "
          "WHERE document_search.body IS DISTINCT FROM excluded.body",
          document_id, text);
      tx.exec("DELETE FROM document_search_queue WHERE document_id = $1 AND received_us = $2",
              document_id, received_us);
      return true;
    });
  }

  std::vector<IndexedDocument> containing(int64_t user_id, const std::string& term,
                                          size_t limit) override {
    // The columns compare byte-wise ("C"), so ILIKE folds ASCII letters only; its escape
    // character is the backslash like_pattern() uses. The planner takes the trigram indexes for
    // terms long enough to have trigrams and scans the user's documents for shorter ones.
    return m_db.read([&](Transaction& tx) {
      const Rows rows = tx.query(
          "SELECT document_id, name, body FROM document_search "
          "WHERE user_id = $1 AND (name ILIKE $2 OR body ILIKE $2) "
          "ORDER BY document_id DESC LIMIT $3",
          user_id, ai::like_pattern(term), static_cast<int64_t>(limit));
      std::vector<IndexedDocument> found;
      found.reserve(static_cast<size_t>(rows.size()));
      for (int row = 0; row < rows.size(); ++row) {
        found.push_back({rows.integer(row, 0), rows.text(row, 1), rows.text(row, 2)});
      }
      return found;
    });
  }

  std::vector<QueuedContent> queued(int64_t user_id, size_t limit) override {
    return m_db.read([&](Transaction& tx) {
      const Rows rows = tx.query(
          "SELECT q.document_id, q.received_us, c.content FROM document_search_queue AS q "
          "JOIN documents AS d ON d.id = q.document_id "
          "JOIN document_contents AS c ON c.document_id = q.document_id "
          "WHERE d.user_id = $1 ORDER BY q.document_id DESC LIMIT $2",
          user_id, static_cast<int64_t>(limit));
      std::vector<QueuedContent> found;
      found.reserve(static_cast<size_t>(rows.size()));
      for (int row = 0; row < rows.size(); ++row) {
        found.push_back({rows.integer(row, 0), rows.integer(row, 1), rows.text(row, 2)});
      }
      return found;
    });
  }

 private:
  storage::postgres::Database& m_db;
};

}  // namespace

std::unique_ptr<DocumentIndex> make_postgres_document_index(storage::postgres::Database& database) {
  return std::make_unique<PostgresDocumentIndex>(database);
}

}  // namespace tessaro::service::documents
