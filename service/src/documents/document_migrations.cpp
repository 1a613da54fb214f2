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
      // The text index that the message search also searches. Every content the store keeps is
      // queued for it by trigger, so the store's save needs no change; the save's own text is
      // indexed after it, and whatever stays queued (all contents stored before this step) is
      // indexed by its owner's next search. Names are indexed as they change.
      {"documents-4-search", R"sql(
CREATE VIRTUAL TABLE document_search USING fts5(
  name, body, user_id UNINDEXED, tokenize = 'trigram');
INSERT INTO document_search(rowid, name, body, user_id) SELECT id, name, '', user_id FROM documents;
CREATE TABLE document_search_queue (
  document_id INTEGER PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  received_us INTEGER NOT NULL
);
INSERT INTO document_search_queue(document_id, received_us)
  SELECT document_id, received_us FROM document_contents;
CREATE TRIGGER document_search_created AFTER INSERT ON documents BEGIN
  INSERT INTO document_search(rowid, name, body, user_id) VALUES (new.id, new.name, '', new.user_id);
END;
CREATE TRIGGER document_search_renamed AFTER UPDATE OF name ON documents BEGIN
  UPDATE document_search SET name = new.name WHERE rowid = new.id;
END;
CREATE TRIGGER document_search_deleted AFTER DELETE ON documents BEGIN
  DELETE FROM document_search WHERE rowid = old.id;
END;
-- The save's own upsert overrides an OR REPLACE in these triggers, so they replace by hand.
CREATE TRIGGER document_search_stored AFTER INSERT ON document_contents BEGIN
  DELETE FROM document_search_queue WHERE document_id = new.document_id;
  INSERT INTO document_search_queue(document_id, received_us)
    VALUES (new.document_id, new.received_us);
END;
CREATE TRIGGER document_search_replaced AFTER UPDATE OF content ON document_contents BEGIN
  DELETE FROM document_search_queue WHERE document_id = new.document_id;
  INSERT INTO document_search_queue(document_id, received_us)
    VALUES (new.document_id, new.received_us);
END;
)sql"},
  };
}

}  // namespace tessaro::service::documents
