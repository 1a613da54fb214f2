/*
 * Keeps document text in the SQLite table document_search, whose rowid is the document id, and
 * drains a queue of contents that are waiting to be indexed. queued lists queued contents with
 * their received stamps; keep then writes the index row and removes the queue entry, but only
 * while the queue still holds that same stamp for that user's document. containing matches longer
 * terms against the table's index and shorter ones with LIKE.
 */
#include "ai/search_patterns.hpp"
#include "ai/utf8_text.hpp"
#include "documents/document_index.hpp"

namespace tessaro::service::documents {
namespace {

using storage::Transaction;

class SqliteDocumentIndex final : public DocumentIndex {
 public:
  explicit SqliteDocumentIndex(storage::Database& database) : m_db(database) {}

  bool keep(int64_t user_id, int64_t document_id, const std::string& text,
            int64_t received_us) override {
    return m_db.write([&](Transaction& tx) {
      // When the queue holds no entry with this stamp for the user's document, nothing is written
      // and the result is false, so text is only kept for the queued content it was computed from.
      if (!tx.prepare("SELECT 1 FROM document_search_queue AS q JOIN documents AS d "
                      "ON d.id = q.document_id WHERE q.document_id = ? AND q.received_us = ? "
                      "AND d.user_id = ?")
               .bind_all(document_id, received_us, user_id)
               .step()) {
        return false;
      }
      // An autosave often changes marks only: the same text needs no new index entry.
      auto current = tx.prepare("SELECT body FROM document_search WHERE rowid = ?");
      // Equal text skips the rewrite, but the queue entry is still removed below.
      const bool same = current.bind_all(document_id).step() && current.text(0) == text;
      if (!same) {
        // The row is replaced whole: removed by rowid, then inserted again with name and user_id
        // copied from documents beside the new body.
        tx.exec("DELETE FROM document_search WHERE rowid = ?", document_id);
        tx.exec(
            "INSERT INTO document_search(rowid, name, body, user_id) "
            "SELECT id, name, ?, user_id FROM documents WHERE id = ?",
            text, document_id);
      }
      // Only the claimed entry goes; a queue row with any other stamp stays.
      tx.exec("DELETE FROM document_search_queue WHERE document_id = ? AND received_us = ?",
              document_id, received_us);
      return true;
    });
  }

  std::vector<IndexedDocument> containing(int64_t user_id, const std::string& term,
                                          size_t limit) override {
    return m_db.read([&](Transaction& tx) {
      // Length is counted in characters, not bytes: "ab" goes through LIKE, while "abc" or three
      // non-ASCII letters go through MATCH.
      const bool indexed = ai::utf8_length(term) >= 3;
      auto statement =
          indexed ? tx.prepare(
                        "SELECT rowid, name, body FROM document_search "
                        "WHERE document_search MATCH ?1 AND user_id = ?2 ORDER BY rank LIMIT ?3")
                  : tx.prepare(
                        "SELECT rowid, name, body FROM document_search "
                        "WHERE (name LIKE ?1 ESCAPE '\\' OR body LIKE ?1 ESCAPE '\\') "
                        "AND user_id = ?2 ORDER BY rowid DESC LIMIT ?3");
      // The LIKE form uses ?1 twice, so one pattern checks both name and body.
      statement.bind_all(indexed ? ai::fts_phrase(term) : ai::like_pattern(term), user_id,
                         static_cast<int64_t>(limit));
      std::vector<IndexedDocument> found;
      // Rows come in rank order for MATCH and newest document first for LIKE.
      while (statement.step()) {
        found.push_back({statement.integer(0), statement.text(1), statement.text(2)});
      }
      return found;
    });
  }

  std::vector<QueuedContent> queued(int64_t user_id, size_t limit) override {
    return m_db.read([&](Transaction& tx) {
      // The inner joins leave out queue entries whose document or content row is missing; the
      // newest documents come first, up to limit.
      auto statement = tx.prepare(
          "SELECT q.document_id, q.received_us, c.content FROM document_search_queue AS q "
          "JOIN documents AS d ON d.id = q.document_id "
          "JOIN document_contents AS c ON c.document_id = q.document_id "
          "WHERE d.user_id = ? ORDER BY q.document_id DESC LIMIT ?");
      statement.bind_all(user_id, static_cast<int64_t>(limit));
      std::vector<QueuedContent> found;
      while (statement.step()) {
        found.push_back({statement.integer(0), statement.integer(1), statement.text(2)});
      }
      return found;
    });
  }

 private:
  storage::Database& m_db;
};

}  // namespace

std::unique_ptr<DocumentIndex> make_sqlite_document_index(storage::Database& database) {
  return std::make_unique<SqliteDocumentIndex>(database);
}

}  // namespace tessaro::service::documents
