// The model store, written once for both engines (see account/sql_account_store.cpp).
#include "models/postgres_model_stores.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::models {
namespace {

// A model row joined with the user's provider of its identifier (columns 8.. may be NULL).
const std::string kModelSelect =
    std::string(
        "SELECT m.id, m.label, m.value, m.type, m.provider, m.is_valid, m.created_at, "
        "CASE WHEN p.id IS NULL THEN 0 ELSE 1 END, ") +
    kProviderColumns +
    " FROM models m LEFT JOIN providers p ON p.user_id = m.user_id AND p.provider = m.provider ";

// Reads the model part of a kModelSelect row. Column 7 is the join flag, and the provider columns
// start at 8 in kProviderColumns order. So the provider's name is column 8 + 2 = 10 and its icon 8
// + 9 = 17; with no matching provider both are left unset.
template <typename Rows>
Model read_model(const Rows& rows, int row) {
  Model model;
  model.id = rows.integer(row, 0);
  model.fields = {rows.text(row, 1), rows.text(row, 2), rows.text(row, 3), rows.text(row, 4)};
  model.valid = rows.integer(row, 5) != 0;
  model.created_at = rows.integer(row, 6);
  if (rows.integer(row, 7) != 0) {
    model.provider_name = rows.text(row, 10);
    model.provider_icon = rows.text(row, 17);
  }
  return model;
}

// ModelStore for either engine through transactions that offer query and exec with $n parameters.
// Every method is a single read or write of m_db, and each statement filters by user_id, so
// another user's model behaves as absent.
template <typename Database>
class SqlModelStore final : public ModelStore {
 public:
  SqlModelStore(Database& database, SecretBox box) : m_db(database), m_box(std::move(box)) {}

  std::vector<Model> list(int64_t user_id) override {
    return m_db.read([&](auto& tx) {
      const auto rows = tx.query(kModelSelect + "WHERE m.user_id = $1 ORDER BY m.id", user_id);
      std::vector<Model> found;
      for (int row = 0; row < rows.size(); ++row) found.push_back(read_model(rows, row));
      return found;
    });
  }

  // The label check and the insert share one write transaction. 0 is passed as the id to skip,
  // whereas update passes the model's own id so that keeping its label is no clash. New models
  // start valid.
  ModelCreated create(int64_t user_id, const ModelFields& f, int64_t now) override {
    return m_db.write([&](auto& tx) {
      if (label_taken(tx, user_id, f.label, 0)) return ModelCreated{ModelWrite::duplicate_label, 0};
      const auto made = tx.query(
          "INSERT INTO models (user_id, label, value, type, provider, is_valid, created_at) "
          "VALUES ($1, $2, $3, $4, $5, 1, $6) RETURNING id",
          user_id, f.label, f.value, f.type, f.provider, now);
      return ModelCreated{ModelWrite::done, made.integer(0, 0)};
    });
  }

  ModelWrite update(int64_t user_id, int64_t model_id, const ModelFields& f) override {
    return m_db.write([&](auto& tx) {
      // Existence is checked first, so an unknown or foreign id yields absent even when the label
      // would also clash.
      if (tx.query("SELECT 1 FROM models WHERE id = $1 AND user_id = $2", model_id, user_id)
              .empty()) {
        return ModelWrite::absent;
      }
      if (label_taken(tx, user_id, f.label, model_id)) return ModelWrite::duplicate_label;
      tx.exec(
          "UPDATE models SET label = $1, value = $2, type = $3, provider = $4 "
          "WHERE id = $5 AND user_id = $6",
          f.label, f.value, f.type, f.provider, model_id, user_id);
      return ModelWrite::done;
    });
  }

  bool remove(int64_t user_id, int64_t model_id) override {
    return m_db.write([&](auto& tx) {
      // True only when a row was deleted; false for an unknown id or another user's model.
      return tx.exec("DELETE FROM models WHERE id = $1 AND user_id = $2", model_id, user_id) > 0;
    });
  }

  // Like remove, returns false when no row of this user matched.
  bool set_valid(int64_t user_id, int64_t model_id, bool valid) override {
    return m_db.write([&](auto& tx) {
      return tx.exec("UPDATE models SET is_valid = $1 WHERE id = $2 AND user_id = $3",
                     valid ? 1 : 0, model_id, user_id) > 0;
    });
  }

  std::optional<ModelWithProvider> find_by_label(int64_t user_id,
                                                 const std::string& label) override {
    return find_one(kModelSelect + "WHERE m.user_id = $1 AND m.label = $2", user_id, label);
  }

  // The valid model of that type with the lowest id, with its provider when one matches.
  std::optional<ModelWithProvider> find_enabled_of_type(int64_t user_id,
                                                        const std::string& type) override {
    return find_one(kModelSelect +
                        "WHERE m.user_id = $1 AND m.type = $2 AND m.is_valid = 1 "
                        "ORDER BY m.id LIMIT 1",
                    user_id, type);
  }

 private:
  template <typename Transaction>
  static bool label_taken(Transaction& tx, int64_t user_id, const std::string& label,
                          int64_t except_id) {
    return !tx.query("SELECT 1 FROM models WHERE user_id = $1 AND label = $2 AND id <> $3", user_id,
                     label, except_id)
                .empty();
  }

  // Runs a kModelSelect query whose parameters are the user and one text value, and reads only the
  // first row. The provider is read from column 8 on, with credentials opened by m_box, only when
  // the flag in column 7 is set.
  std::optional<ModelWithProvider> find_one(const std::string& sql, int64_t user_id,
                                            const std::string& text) {
    return m_db.read([&](auto& tx) -> std::optional<ModelWithProvider> {
      const auto rows = tx.query(sql, user_id, text);
      if (rows.empty()) return std::nullopt;
      ModelWithProvider found{read_model(rows, 0), std::nullopt};
      if (rows.integer(0, 7) != 0) found.provider = read_provider(rows, 0, 8, m_box);
      return found;
    });
  }

  Database& m_db;
  SecretBox m_box;
};

}  // namespace

std::unique_ptr<ModelStore> make_sqlite_model_store(storage::Database& database, SecretBox box) {
  return std::make_unique<SqlModelStore<storage::Database>>(database, std::move(box));
}

std::unique_ptr<ModelStore> make_postgres_model_store(storage::postgres::Database& database,
                                                      SecretBox box) {
  return std::make_unique<SqlModelStore<storage::postgres::Database>>(database, std::move(box));
}

}  // namespace tessaro::service::models
