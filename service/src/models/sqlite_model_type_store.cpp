/*
 * Lists and adds model types in SQLite. A user sees the shared types, whose owner_id is NULL,
 * followed by their own. A new type is accepted only under a value that neither a shared type nor
 * one of the user's own already uses.
 */
#include "models/model_type_store.hpp"

namespace tessaro::service::models {
namespace {

using storage::Transaction;

class SqliteModelTypeStore final : public ModelTypeStore {
 public:
  explicit SqliteModelTypeStore(storage::Database& database) : m_db(database) {}

  std::vector<ModelType> list(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      // "owner_id IS NULL" yields 1 for shared rows, and "owner_id IS NOT NULL" sorts them first
      // as 0, with id order inside each group.
      auto rows = tx.prepare(
          "SELECT id, type_name, type_value, description, model_icon, default_provider, "
          "owner_id IS NULL FROM model_types WHERE owner_id IS NULL OR owner_id = ? "
          "ORDER BY owner_id IS NOT NULL, id");
      rows.bind_all(user_id);
      std::vector<ModelType> found;
      while (rows.step()) {
        found.push_back(ModelType{rows.integer(0), rows.text(1), rows.text(2), rows.text(3),
                                  rows.text(4), rows.text(5), rows.integer(6) != 0});
      }
      return found;
    });
  }

  std::optional<int64_t> create(int64_t user_id, const ModelType& type, int64_t now) override {
    // Returns nullopt on a taken value; otherwise the insert's id from last_insert_id.
    return m_db.write([&](Transaction& tx) -> std::optional<int64_t> {
      if (tx.prepare("SELECT 1 FROM model_types WHERE type_value = ? AND "
                     "(owner_id IS NULL OR owner_id = ?)")
              .bind_all(type.value, user_id)
              .step()) {
        return std::nullopt;
      }
      tx.exec(
          "INSERT INTO model_types (owner_id, type_name, type_value, description, model_icon, "
          "default_provider, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
          user_id, type.name, type.value, type.description, type.icon, type.default_provider, now);
      return tx.last_insert_id();
    });
  }

 private:
  storage::Database& m_db;
};

}  // namespace

std::unique_ptr<ModelTypeStore> make_sqlite_model_type_store(storage::Database& database) {
  return std::make_unique<SqliteModelTypeStore>(database);
}

}  // namespace tessaro::service::models
