/*
 * Implements the model and model type stores on PostgreSQL. Each method runs one closure inside
 * m_db.read or m_db.write, which hands the closure a Transaction. The model queries share
 * kModelSelect, which left-joins the user's provider with the same identifier so that a read can
 * return a model together with its provider. The file also samples sealed provider credentials so
 * the startup key can be tested against them.
 */
#include "models/postgres_model_stores.hpp"
#include "models/sealed_values.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::models {
namespace {

using storage::postgres::Rows;
using storage::postgres::Transaction;

// A model row joined with the user's provider of its identifier (columns 8.. may be NULL).
const std::string kModelSelect =
    std::string(
        "SELECT m.id, m.label, m.value, m.type, m.provider, m.is_valid, m.created_at, "
        "(p.id IS NOT NULL)::integer, ") +
    kProviderColumns +
    " FROM models m LEFT JOIN providers p ON p.user_id = m.user_id AND p.provider = m.provider ";

// Columns 0 to 6 come from the model row. Column 7 is 1 only when the join found a provider, and
// columns 10 and 17 fall inside kProviderColumns, which begins at column 8. When there is no match
// those columns are NULL, so they are read only behind that flag.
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

// except_id leaves one row out of the check. Update passes the model's own id, so keeping the same
// label is not a clash; create passes 0.
bool label_taken(Transaction& tx, int64_t user_id, const std::string& label, int64_t except_id) {
  return !tx.query("SELECT 1 FROM models WHERE user_id = $1 AND label = $2 AND id <> $3", user_id,
                   label, except_id)
              .empty();
}

class PostgresModelStore final : public ModelStore {
 public:
  PostgresModelStore(storage::postgres::Database& database, SecretBox box)
      : m_db(database), m_box(std::move(box)) {}

  std::vector<Model> list(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      const auto rows = tx.query(kModelSelect + "WHERE m.user_id = $1 ORDER BY m.id", user_id);
      std::vector<Model> found;
      for (int row = 0; row < rows.size(); ++row) found.push_back(read_model(rows, row));
      return found;
    });
  }

  ModelCreated create(int64_t user_id, const ModelFields& f, int64_t now) override {
    return m_db.write([&](Transaction& tx) {
      // A taken label returns the duplicate outcome with id 0 and inserts nothing.
      if (label_taken(tx, user_id, f.label, 0)) return ModelCreated{ModelWrite::duplicate_label, 0};
      const auto made = tx.query(
          "INSERT INTO models (user_id, label, value, type, provider, is_valid, created_at) "
          "VALUES ($1, $2, $3, $4, $5, 1, $6) RETURNING id",
          user_id, f.label, f.value, f.type, f.provider, now);
      return ModelCreated{ModelWrite::done, made.integer(0, 0)};
    });
  }

  ModelWrite update(int64_t user_id, int64_t model_id, const ModelFields& f) override {
    return m_db.write([&](Transaction& tx) {
      // Checking ownership first means that another user's model id reports absent, and that
      // absent takes precedence over a duplicate label.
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
    return m_db.write([&](Transaction& tx) {
      // exec's result is compared as an affected-row count: a wrong id or another user's model
      // matches no row, so the caller gets false.
      return tx.exec("DELETE FROM models WHERE id = $1 AND user_id = $2", model_id, user_id) > 0;
    });
  }

  bool set_valid(int64_t user_id, int64_t model_id, bool valid) override {
    return m_db.write([&](Transaction& tx) {
      return tx.exec("UPDATE models SET is_valid = $1 WHERE id = $2 AND user_id = $3",
                     valid ? 1 : 0, model_id, user_id) > 0;
    });
  }

  std::optional<ModelWithProvider> find_by_label(int64_t user_id,
                                                 const std::string& label) override {
    // No ORDER BY is needed here: labels are unique per user, so at most one row matches.
    return find_one(kModelSelect + "WHERE m.user_id = $1 AND m.label = $2", user_id, label);
  }

  std::optional<ModelWithProvider> find_enabled_of_type(int64_t user_id,
                                                        const std::string& type) override {
    // Picks the enabled model of that type with the lowest id, so when several are enabled the
    // lowest id wins. Disabled models are never returned.
    return find_one(kModelSelect +
                        "WHERE m.user_id = $1 AND m.type = $2 AND m.is_valid = 1 "
                        "ORDER BY m.id LIMIT 1",
                    user_id, type);
  }

 private:
  // Both finders take a user id and one text parameter. The provider part is built only when
  // column 7 says the join matched; it is then read from column 8 onward with m_box. Otherwise
  // provider stays nullopt.
  std::optional<ModelWithProvider> find_one(const std::string& sql, int64_t user_id,
                                            const std::string& text) {
    return m_db.read([&](Transaction& tx) -> std::optional<ModelWithProvider> {
      const auto rows = tx.query(sql, user_id, text);
      if (rows.empty()) return std::nullopt;
      ModelWithProvider found{read_model(rows, 0), std::nullopt};
      if (rows.integer(0, 7) != 0) found.provider = read_provider(rows, 0, 8, m_box);
      return found;
    });
  }

  storage::postgres::Database& m_db;
  SecretBox m_box;
};

class PostgresModelTypeStore final : public ModelTypeStore {
 public:
  explicit PostgresModelTypeStore(storage::postgres::Database& database) : m_db(database) {}

  std::vector<ModelType> list(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      // owner_id IS NOT NULL is false for shared rows, and false sorts first, so shared types come
      // before the user's own, each group in id order. The last column carries the shared flag.
      const auto rows = tx.query(
          "SELECT id, type_name, type_value, description, model_icon, default_provider, "
          "(owner_id IS NULL)::integer FROM model_types WHERE owner_id IS NULL OR owner_id = $1 "
          "ORDER BY owner_id IS NOT NULL, id",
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

  std::optional<int64_t> create(int64_t user_id, const ModelType& type, int64_t now) override {
    return m_db.write([&](Transaction& tx) -> std::optional<int64_t> {
      // The unique index only keys on owner and value. This query adds the rule that a user's type
      // may not repeat a shared value either; a match returns nullopt without inserting.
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
  storage::postgres::Database& m_db;
};

// A few are enough: one damaged value must not stop the service, a wrong key opens none.
constexpr int kSample = 5;

}  // namespace

std::unique_ptr<ModelStore> make_postgres_model_store(storage::postgres::Database& database,
                                                      SecretBox box) {
  return std::make_unique<PostgresModelStore>(database, std::move(box));
}

std::unique_ptr<ModelTypeStore> make_postgres_model_type_store(
    storage::postgres::Database& database) {
  return std::make_unique<PostgresModelTypeStore>(database);
}

std::optional<std::string> sealed_values_problem(storage::postgres::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  const auto sealed = database.read([](Transaction& tx) {
    // Up to kSample non-empty sealed values, keys and secrets combined, are passed to
    // sealed_values_verdict. With no provider rows the list is empty.
    const auto rows = tx.query(
        "SELECT value FROM (SELECT key_sealed AS value FROM providers WHERE key_sealed <> '' "
        "UNION ALL SELECT secret_sealed FROM providers WHERE secret_sealed <> '') s LIMIT $1",
        kSample);
    std::vector<std::string> found;
    for (int row = 0; row < rows.size(); ++row) found.push_back(rows.text(row, 0));
    return found;
  });
  return sealed_values_verdict(sealed, key, key_file);
}

}  // namespace tessaro::service::models
