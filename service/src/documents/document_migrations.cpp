#include "documents/document_migrations.hpp"

namespace tessaro::service::documents {

std::vector<storage::Migration> document_migrations() {
  return {
      {"documents-1-documents", R"sql(
CREATE TABLE documents (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  workspace_id INTEGER NOT NULL,
  parent_id INTEGER NOT NULL DEFAULT 0,
  layout TEXT NOT NULL DEFAULT 'default',
  name TEXT NOT NULL,
  content TEXT,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  favorited_at INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX documents_by_user ON documents(user_id, workspace_id, created_at DESC, id DESC);
)sql"},
      // The content moves to a table of its own: in the row it sat before the small columns,
      // so every list read and every rename walked the whole content's overflow pages.
      {"documents-2-content-apart", R"sql(
CREATE TABLE document_contents (
  document_id INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  content TEXT NOT NULL
);
INSERT INTO document_contents (document_id, content)
  SELECT id, content FROM documents WHERE content IS NOT NULL;
ALTER TABLE documents DROP COLUMN content;
)sql"},
      // When the stored content's save arrived, so that overlapping saves end with the last one
      // received. Contents stored before count as received before any new save.
      {"documents-3-content-received", R"sql(
ALTER TABLE document_contents ADD COLUMN received_us INTEGER NOT NULL DEFAULT 0;
)sql"},
  };
}

}  // namespace tessaro::service::documents
