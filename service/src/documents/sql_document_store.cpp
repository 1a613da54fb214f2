// The document store, written once for both engines: the statements are the SQL that SQLite and
// PostgreSQL both speak, and each engine's transaction runs them with the same calls.
#include <string>

#include "documents/document_store.hpp"
#include "documents/postgres_document_stores.hpp"
#include "records/item_ids.hpp"
#include "storage/engine_calls.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::documents {
namespace {

// The list columns; the content is read only when a document is opened.
constexpr const char* kEntryColumns =
    "id, name, is_favorite, layout, parent_id, created_at, updated_at";

template <typename Row>
DocumentEntry read_entry(const Row& row) {
  return DocumentEntry{row.integer(0), row.text(1),    row.integer(2) != 0, row.text(3),
                       row.integer(4), row.integer(5), row.integer(6)};
}

// How far apart two saves of one document can arrive and still overlap in the service.
constexpr int64_t kOverlapWindowUs = 60'000'000;

template <typename Database>
class SqlDocumentStore final : public DocumentStore {
 public:
  explicit SqlDocumentStore(Database& database) : m_db(database) {}

  std::optional<int64_t> create(int64_t user_id, const NewDocument& d, int64_t now) override {
    return m_db.write([&](auto& tx) -> std::optional<int64_t> {
      if (!is_top_level(d.parent_id) &&
          tx.query("SELECT 1 FROM documents WHERE id = $1 AND user_id = $2", d.parent_id, user_id)
              .empty()) {
        return std::nullopt;
      }
      const int64_t id = records::next_item_id(tx, "document");
      tx.exec(
          "INSERT INTO documents (id, user_id, workspace_id, parent_id, layout, name, "
          "created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
          id, user_id, kWorkspace, d.parent_id, d.layout, d.name, now, now);
      return id;
    });
  }

  std::vector<DocumentEntry> list(int64_t user_id, int64_t workspace, DocumentList which) override {
    const std::string sql =
        std::string("SELECT ") + kEntryColumns +
        (which == DocumentList::all
             ? " FROM documents WHERE user_id = $1 AND workspace_id = $2 "
               "ORDER BY created_at DESC, id DESC"
             : " FROM documents WHERE user_id = $1 AND workspace_id = $2 AND is_favorite = 1 "
               "ORDER BY favorited_at DESC, id DESC");
    return m_db.read([&](auto& tx) {
      std::vector<DocumentEntry> found;
      storage::each_row(
          tx, [&](const auto& row) { found.push_back(read_entry(row)); }, sql, user_id, workspace);
      return found;
    });
  }

  std::optional<Document> open(int64_t user_id, int64_t document_id) override {
    return m_db.read([&](auto& tx) -> std::optional<Document> {
      std::optional<Document> document;
      storage::each_row(
          tx,
          [&](const auto& row) {
            document = Document{read_entry(row), std::nullopt};
          },
          std::string("SELECT ") + kEntryColumns + " FROM documents WHERE id = $1 AND user_id = $2",
          document_id, user_id);
      if (!document) return std::nullopt;
      // The content can be large: it is copied out of the row once, straight into the reply.
      storage::each_row(
          tx, [&](const auto& row) { document->content = row.text(0); },
          "SELECT content FROM document_contents WHERE document_id = $1", document_id);
      return document;
    });
  }

  bool remove(int64_t user_id, int64_t document_id) override {
    return storage::change_one(m_db, "DELETE FROM documents WHERE id = $1 AND user_id = $2",
                               document_id, user_id);
  }

  bool rename(int64_t user_id, int64_t document_id, const std::string& name) override {
    return storage::change_one(m_db,
                               "UPDATE documents SET name = $1 WHERE id = $2 AND user_id = $3",
                               name, document_id, user_id);
  }

  bool set_favorite(int64_t user_id, int64_t document_id, bool favorite, int64_t now) override {
    return storage::change_one(
        m_db,
        "UPDATE documents SET is_favorite = $1, favorited_at = $2 WHERE id = $3 AND user_id = $4",
        favorite ? 1 : 0, favorite ? now : 0, document_id, user_id);
  }

  bool save_content(int64_t user_id, int64_t document_id, std::string_view json_text,
                    int64_t received_us) override {
    const int64_t received_seconds = received_us / 1'000'000;
    return m_db.write([&](auto& tx) {
      // The later of the two times (SQLite has no GREATEST, PostgreSQL's MAX is an aggregate).
      if (tx.exec("UPDATE documents SET updated_at = "
                  "CASE WHEN updated_at > $1 THEN updated_at ELSE $1 END "
                  "WHERE id = $2 AND user_id = $3",
                  received_seconds, document_id, user_id) == 0) {
        return false;
      }
      // A save that arrived earlier but got here later (a slower parse, a busier thread, another
      // process) must not overwrite the newer content. Saves overlap by seconds at most; a stored
      // stamp further ahead than that means a clock was set back, and then the save at hand wins.
      tx.exec(
          "INSERT INTO document_contents (document_id, content, received_us) "
          "VALUES ($1, $2, $3) "
          "ON CONFLICT (document_id) DO UPDATE SET content = excluded.content, "
          "received_us = excluded.received_us "
          "WHERE excluded.received_us >= document_contents.received_us "
          "OR document_contents.received_us - excluded.received_us > $4",
          document_id, json_text, received_us, kOverlapWindowUs);
      return true;
    });
  }

 private:
  Database& m_db;
};

}  // namespace

std::unique_ptr<DocumentStore> make_sqlite_document_store(storage::Database& database) {
  return std::make_unique<SqlDocumentStore<storage::Database>>(database);
}

std::unique_ptr<DocumentStore> make_postgres_document_store(storage::postgres::Database& database) {
  return std::make_unique<SqlDocumentStore<storage::postgres::Database>>(database);
}

}  // namespace tessaro::service::documents
