#include "records/item_ids.hpp"

namespace tessaro::service::records {

std::vector<storage::Migration> item_id_migrations() {
  return {
      {"records-1-item-ids", R"sql(
CREATE TABLE item_ids (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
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

}  // namespace tessaro::service::records
