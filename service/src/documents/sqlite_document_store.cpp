/*
 * Keeps document metadata in the table documents and content in document_contents on SQLite. Every
 * statement is filtered by user_id, so another user's document acts as absent. create checks the
 * parent and allocates an id in one write transaction; list and open read the kEntryColumns
 * columns by position through read_entry. save_content raises updated_at and then writes the
 * content unless the stored copy carries a newer received stamp within the overlap window.
 */
#include "documents/document_store.hpp"
#include "records/item_ids.hpp"

namespace tessaro::service::documents {
namespace {

using storage::Statement;
using storage::Transaction;

// The list columns; the content is read only when a document is opened.
constexpr const char* kEntryColumns =
    "id, name, is_favorite, layout, parent_id, created_at, updated_at";

// Column indexes follow the order in kEntryColumns, so changing either means changing both; any
// nonzero is_favorite reads as true.
DocumentEntry read_entry(const Statement& row) {
  return DocumentEntry{row.integer(0), row.text(1),    row.integer(2) != 0, row.text(3),
                       row.integer(4), row.integer(5), row.integer(6)};
}

// How far apart two saves of one document can arrive and still overlap in the service.
constexpr int64_t kOverlapWindowUs = 60'000'000;

class SqliteDocumentStore final : public DocumentStore {
 public:
  explicit SqliteDocumentStore(storage::Database& database) : m_db(database) {}

  std::optional<int64_t> create(int64_t user_id, const NewDocument& d, int64_t now) override {
    return m_db.write([&](Transaction& tx) -> std::optional<int64_t> {
      // A parent that does not exist or belongs to someone else yields nullopt before any id is
      // allocated.
      if (!is_top_level(d.parent_id) &&
          !tx.prepare("SELECT 1 FROM documents WHERE id = ? AND user_id = ?")
               .bind_all(d.parent_id, user_id)
               .step()) {
        return std::nullopt;
      }
      // The id is taken inside the same write transaction as the insert.
      const int64_t id = records::next_item_id(tx, "document");
      tx.exec(
          "INSERT INTO documents (id, user_id, workspace_id, parent_id, layout, name, "
          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          id, user_id, kWorkspace, d.parent_id, d.layout, d.name, now, now);
      return id;
    });
  }

  // Ties on the sort time are broken by newest id, so the order is total.
  std::vector<DocumentEntry> list(int64_t user_id, int64_t workspace, DocumentList which) override {
    const std::string sql =
        std::string("SELECT ") + kEntryColumns +
        (which == DocumentList::all
             ? " FROM documents WHERE user_id = ? AND workspace_id = ? "
               "ORDER BY created_at DESC, id DESC"
             : " FROM documents WHERE user_id = ? AND workspace_id = ? AND is_favorite = 1 "
               "ORDER BY favorited_at DESC, id DESC");
    return m_db.read([&](Transaction& tx) {
      auto rows = tx.prepare(sql);
      rows.bind_all(user_id, workspace);
      std::vector<DocumentEntry> found;
      while (rows.step()) found.push_back(read_entry(rows));
      return found;
    });
  }

  std::optional<Document> open(int64_t user_id, int64_t document_id) override {
    return m_db.read([&](Transaction& tx) -> std::optional<Document> {
      auto row = tx.prepare(std::string("SELECT ") + kEntryColumns +
                            " FROM documents WHERE id = ? AND user_id = ?");
      // A missing document, or another user's, gives nullopt.
      if (!row.bind_all(document_id, user_id).step()) return std::nullopt;
      Document document{read_entry(row), std::nullopt};
      auto content = tx.prepare("SELECT content FROM document_contents WHERE document_id = ?");
      // A document with no content row keeps content as nullopt.
      if (content.bind_all(document_id).step()) document.content = content.text(0);
      return document;
    });
  }

  bool remove(int64_t user_id, int64_t document_id) override {
    return m_db.change("DELETE FROM documents WHERE id = ? AND user_id = ?", document_id, user_id);
  }

  bool rename(int64_t user_id, int64_t document_id, const std::string& name) override {
    return m_db.change("UPDATE documents SET name = ? WHERE id = ? AND user_id = ?", name,
                       document_id, user_id);
  }

  // Unfavoriting resets favorited_at to 0.
  bool set_favorite(int64_t user_id, int64_t document_id, bool favorite, int64_t now) override {
    return m_db.change(
        "UPDATE documents SET is_favorite = ?, favorited_at = ? WHERE id = ? AND user_id = ?",
        favorite ? 1 : 0, favorite ? now : 0, document_id, user_id);
  }

  bool save_content(int64_t user_id, int64_t document_id, std::string_view json_text,
                    int64_t received_us) override {
    // Whole seconds only: 90'500'000 µs becomes 90.
    const int64_t received_seconds = received_us / 1'000'000;
    return m_db.write([&](Transaction& tx) {
      // SQLite's two-argument MAX keeps updated_at from going back when an older save arrives
      // late.
      tx.exec("UPDATE documents SET updated_at = MAX(updated_at, ?) WHERE id = ? AND user_id = ?",
              received_seconds, document_id, user_id);
      // No changed row means the document is absent or not the user's, and the content is left
      // untouched.
      if (tx.changes() == 0) return false;
      // A save that arrived earlier but got here later (a slower parse, a busier thread) must not
      // overwrite the newer content. Saves overlap by seconds at most; a stored stamp further
      // ahead than that means the clock was set back, and then the save at hand wins.
      tx.exec(
          "INSERT INTO document_contents (document_id, content, received_us) VALUES (?, ?, ?) "
          "ON CONFLICT(document_id) DO UPDATE SET content = excluded.content, "
          "received_us = excluded.received_us "
          "WHERE excluded.received_us >= document_contents.received_us "
          "OR document_contents.received_us - excluded.received_us > ?",
          document_id, json_text, received_us, kOverlapWindowUs);
      // The result is true even when the stored content is kept. A stored stamp of 10'000'000
      // against this save's 9'000'000 is 1 s ahead, inside the 60 s window, so this save is
      // dropped; a stored stamp 70 s ahead is overwritten.
      return true;
    });
  }

 private:
  storage::Database& m_db;
};

}  // namespace

std::unique_ptr<DocumentStore> make_sqlite_document_store(storage::Database& database) {
  return std::make_unique<SqliteDocumentStore>(database);
}

}  // namespace tessaro::service::documents
