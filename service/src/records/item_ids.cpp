#include "records/item_ids.hpp"

#include "storage/postgres_database.hpp"

namespace tessaro::service::records {

std::vector<storage::Migration> item_id_migrations() {
  return {
      {"records-1-item-ids", R"sql(
CREATE TABLE item_ids (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  kind TEXT NOT NULL
);
)sql",
       R"sql(
CREATE TABLE item_ids (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  kind TEXT NOT NULL
);
)sql"},
  };
}

int64_t next_item_id(storage::Transaction& tx, std::string_view kind) {
  // AUTOINCREMENT: an id is never handed out twice, even after the newest record is deleted.
  tx.exec("INSERT INTO item_ids (kind) VALUES (?)", kind);
  return tx.last_insert_id();
}

int64_t next_item_id(storage::postgres::Transaction& tx, std::string_view kind) {
  // The identity's sequence never hands out a number twice, whichever process asks, even when
  // the transaction that took it rolls back.
  return tx.query("INSERT INTO item_ids (kind) VALUES ($1) RETURNING id", kind).integer(0, 0);
}

}  // namespace tessaro::service::records
