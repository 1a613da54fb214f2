#include "documents/document_migrations.hpp"

#include "storage/migration_text.hpp"

namespace tessaro::service::documents {

namespace {

// PostgreSQL: the same index and queue, with trigram indexes in place of the full-text table
// (Chinese as well as English: an index only narrows the rows, the match itself decides). The
// text compares byte-wise ("C"), so ILIKE folds ASCII letters only. A deleted document's rows
// go with it through their foreign keys.
constexpr const char* kPostgresSearch = R"sql(
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE TABLE document_search (
  document_id BIGINT PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  user_id BIGINT NOT NULL,
  name TEXT COLLATE "C" NOT NULL,
  body TEXT COLLATE "C" NOT NULL DEFAULT ''
);
INSERT INTO document_search (document_id, user_id, name) SELECT id, user_id, name FROM documents;
CREATE INDEX document_search_by_user ON document_search(user_id, document_id DESC);
CREATE INDEX document_search_name ON document_search USING gin (name gin_trgm_ops);
CREATE INDEX document_search_body ON document_search USING gin (body gin_trgm_ops);
CREATE TABLE document_search_queue (
  document_id BIGINT PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  received_us BIGINT NOT NULL
);
INSERT INTO document_search_queue (document_id, received_us)
  SELECT document_id, received_us FROM document_contents;
CREATE FUNCTION document_search_created() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO document_search (document_id, user_id, name) VALUES (NEW.id, NEW.user_id, NEW.name);
  RETURN NULL;
END $$;
CREATE TRIGGER document_search_created AFTER INSERT ON documents
  FOR EACH ROW EXECUTE FUNCTION document_search_created();
CREATE FUNCTION document_search_renamed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  UPDATE document_search SET name = NEW.name WHERE document_id = NEW.id;
  RETURN NULL;
END $$;
CREATE TRIGGER document_search_renamed AFTER UPDATE OF name ON documents
  FOR EACH ROW EXECUTE FUNCTION document_search_renamed();
CREATE FUNCTION document_search_stored() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO document_search_queue (document_id, received_us)
    VALUES (NEW.document_id, NEW.received_us)
    ON CONFLICT (document_id) DO UPDATE SET received_us = excluded.received_us;
  RETURN NULL;
END $$;
CREATE TRIGGER document_search_stored AFTER INSERT OR UPDATE OF content ON document_contents
  FOR EACH ROW EXECUTE FUNCTION document_search_stored();
)sql";

}  // namespace

std::vector<storage::Migration> document_migrations() {
  return {
      storage::both_engines("documents-1-documents", R"sql(
CREATE TABLE documents (
  id {{bigint}} PRIMARY KEY,
  user_id {{bigint}} NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  workspace_id {{bigint}} NOT NULL,
  parent_id {{bigint}} NOT NULL DEFAULT 0,
  layout TEXT NOT NULL DEFAULT 'default',
  name TEXT NOT NULL,
  content TEXT,
  is_favorite INTEGER NOT NULL DEFAULT 0,
  favorited_at {{bigint}} NOT NULL DEFAULT 0,
  created_at {{bigint}} NOT NULL,
  updated_at {{bigint}} NOT NULL
);
CREATE INDEX documents_by_user ON documents(user_id, workspace_id, created_at DESC, id DESC);
)sql"),
      // The content moves to a table of its own: in the row it sat before the small columns,
      // so every list read and every rename walked the whole content's overflow pages.
      storage::both_engines("documents-2-content-apart", R"sql(
CREATE TABLE document_contents (
  document_id {{bigint}} PRIMARY KEY REFERENCES documents(id) ON DELETE CASCADE,
  content TEXT NOT NULL
);
INSERT INTO document_contents (document_id, content)
  SELECT id, content FROM documents WHERE content IS NOT NULL;
ALTER TABLE documents DROP COLUMN content;
)sql"),
      // When the stored content's save arrived, so that overlapping saves end with the last one
      // received. Contents stored before count as received before any new save.
      storage::both_engines("documents-3-content-received", R"sql(
ALTER TABLE document_contents ADD COLUMN received_us {{bigint}} NOT NULL DEFAULT 0;
)sql"),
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
)sql",
       kPostgresSearch},
  };
}

}  // namespace tessaro::service::documents
