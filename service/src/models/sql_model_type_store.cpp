// The model type store, written once for both engines (see account/sql_account_store.cpp).
#include "models/postgres_model_stores.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::models {
namespace {

// Lists and adds model types for either engine through $n-parameter queries; each method is one
// transaction on m_db.
template <typename Database>
class SqlModelTypeStore final : public ModelTypeStore {
 public:
  explicit SqlModelTypeStore(Database& database) : m_db(database) {}

  // Shared types (owner_id NULL) come first, then the user's own, each group in id order. The CASE
  // column gives 1 for shared types and fills the last ModelType field.
  std::vector<ModelType> list(int64_t user_id) override {
    return m_db.read([&](auto& tx) {
      const auto rows = tx.query(
          "SELECT id, type_name, type_value, description, model_icon, default_provider, "
          "CASE WHEN owner_id IS NULL THEN 1 ELSE 0 END FROM model_types "
          "WHERE owner_id IS NULL OR owner_id = $1 ORDER BY owner_id IS NOT NULL, id",
          user_id);
      std::vector<ModelType> found;
      for (int row = 0; row < rows.size(); ++row) {
        found.push_back(ModelType{rows.integer(row, 0), rows.text(row, 1), rows.text(row, 2),
                                  rows.text(row, 3), rows.text(row, 4), rows.text(row, 5),
                                  rows.integer(row, 6) != 0});
      }
      return found;
    });
  }

  // Refuses with nullopt when the value is already used by a shared type or by one of this user's
  // types; other users' types do not count. Otherwise it inserts with the user as owner and
  // returns the id from RETURNING, all in one write.
  std::optional<int64_t> create(int64_t user_id, const ModelType& type, int64_t now) override {
    return m_db.write([&](auto& tx) -> std::optional<int64_t> {
      if (!tx.query("SELECT 1 FROM model_types WHERE type_value = $1 AND "
                    "(owner_id IS NULL OR owner_id = $2)",
                    type.value, user_id)
               .empty()) {
        return std::nullopt;
      }
      return tx
          .query(
              "INSERT INTO model_types (owner_id, type_name, type_value, description, "
              "model_icon, default_provider, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7) "
              "RETURNING id",
              user_id, type.name, type.value, type.description, type.icon, type.default_provider,
              now)
          .integer(0, 0);
    });
  }

 private:
  Database& m_db;
};

}  // namespace

std::unique_ptr<ModelTypeStore> make_sqlite_model_type_store(storage::Database& database) {
  return std::make_unique<SqlModelTypeStore<storage::Database>>(database);
}

std::unique_ptr<ModelTypeStore> make_postgres_model_type_store(
    storage::postgres::Database& database) {
  return std::make_unique<SqlModelTypeStore<storage::postgres::Database>>(database);
}

}  // namespace tessaro::service::models
