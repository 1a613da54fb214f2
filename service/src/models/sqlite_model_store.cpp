/*
 * ModelStore for SQLite built on prepared statements with ? placeholders. Each method opens one
 * read or write transaction, steps a statement and reads columns by index. Every query filters by
 * user_id, so another user's model reads as absent. Lookups left-join the user's provider of the
 * same identifier, so callers get the model together with its opened provider record.
 */
#include "models/model_store.hpp"

namespace tessaro::service::models {
namespace {

using storage::Statement;
using storage::Transaction;

// A model row joined with the user's provider of its identifier (columns 8.. may be NULL).
const std::string kModelSelect =
    std::string(
        "SELECT m.id, m.label, m.value, m.type, m.provider, m.is_valid, m.created_at, "
        "p.id IS NOT NULL, ") +
    kProviderColumns +
    " FROM models m LEFT JOIN providers p ON p.user_id = m.user_id AND p.provider = m.provider ";

// Column 7 comes from "p.id IS NOT NULL", which SQLite yields as 1 or 0. Provider columns start at
// 8, so the name is column 10 and the icon column 17 (8 + 9).
Model read_model(const Statement& row) {
  Model model;
  model.id = row.integer(0);
  model.fields = {row.text(1), row.text(2), row.text(3), row.text(4)};
  model.valid = row.integer(5) != 0;
  model.created_at = row.integer(6);
  if (row.integer(7) != 0) {
    model.provider_name = row.text(10);
    model.provider_icon = row.text(17);
  }
  return model;
}

// step() is true when a row exists, that is, when one of the user's models other than except_id
// already has the label.
bool label_taken(Transaction& tx, int64_t user_id, const std::string& label, int64_t except_id) {
  return tx.prepare("SELECT 1 FROM models WHERE user_id = ? AND label = ? AND id <> ?")
      .bind_all(user_id, label, except_id)
      .step();
}

class SqliteModelStore final : public ModelStore {
 public:
  SqliteModelStore(storage::Database& database, SecretBox box)
      : m_db(database), m_box(std::move(box)) {}

  std::vector<Model> list(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      auto rows = tx.prepare(kModelSelect + "WHERE m.user_id = ? ORDER BY m.id");
      rows.bind_all(user_id);
      std::vector<Model> found;
      while (rows.step()) found.push_back(read_model(rows));
      return found;
    });
  }

  // The new id comes from last_insert_id inside the same transaction as the insert; the model
  // starts valid.
  ModelCreated create(int64_t user_id, const ModelFields& f, int64_t now) override {
    return m_db.write([&](Transaction& tx) {
      if (label_taken(tx, user_id, f.label, 0)) return ModelCreated{ModelWrite::duplicate_label, 0};
      tx.exec(
          "INSERT INTO models (user_id, label, value, type, provider, is_valid, created_at) "
          "VALUES (?, ?, ?, ?, ?, 1, ?)",
          user_id, f.label, f.value, f.type, f.provider, now);
      return ModelCreated{ModelWrite::done, tx.last_insert_id()};
    });
  }

  ModelWrite update(int64_t user_id, int64_t model_id, const ModelFields& f) override {
    return m_db.write([&](Transaction& tx) {
      // Checked before the label, so an unknown or foreign id gives absent rather than
      // duplicate_label.
      if (!tx.prepare("SELECT 1 FROM models WHERE id = ? AND user_id = ?")
               .bind_all(model_id, user_id)
               .step()) {
        return ModelWrite::absent;
      }
      if (label_taken(tx, user_id, f.label, model_id)) return ModelWrite::duplicate_label;
      tx.exec(
          "UPDATE models SET label = ?, value = ?, type = ?, provider = ? "
          "WHERE id = ? AND user_id = ?",
          f.label, f.value, f.type, f.provider, model_id, user_id);
      return ModelWrite::done;
    });
  }

  // changes() counts the rows this DELETE removed, so the result is false when nothing matched.
  bool remove(int64_t user_id, int64_t model_id) override {
    return m_db.write([&](Transaction& tx) {
      tx.exec("DELETE FROM models WHERE id = ? AND user_id = ?", model_id, user_id);
      return tx.changes() > 0;
    });
  }

  bool set_valid(int64_t user_id, int64_t model_id, bool valid) override {
    return m_db.write([&](Transaction& tx) {
      tx.exec("UPDATE models SET is_valid = ? WHERE id = ? AND user_id = ?", valid ? 1 : 0,
              model_id, user_id);
      return tx.changes() > 0;
    });
  }

  std::optional<ModelWithProvider> find_by_label(int64_t user_id,
                                                 const std::string& label) override {
    return find_one(kModelSelect + "WHERE m.user_id = ? AND m.label = ?", user_id, label);
  }

  std::optional<ModelWithProvider> find_enabled_of_type(int64_t user_id,
                                                        const std::string& type) override {
    return find_one(kModelSelect +
                        "WHERE m.user_id = ? AND m.type = ? AND m.is_valid = 1 "
                        "ORDER BY m.id LIMIT 1",
                    user_id, type);
  }

 private:
  // Steps only once, which is the first match for find_by_label and the lowest id for
  // find_enabled_of_type. The provider is read from column 8 with m_box only when column 7 flags a
  // match.
  std::optional<ModelWithProvider> find_one(const std::string& sql, int64_t user_id,
                                            const std::string& text) {
    return m_db.read([&](Transaction& tx) -> std::optional<ModelWithProvider> {
      auto row = tx.prepare(sql);
      if (!row.bind_all(user_id, text).step()) return std::nullopt;
      ModelWithProvider found{read_model(row), std::nullopt};
      if (row.integer(7) != 0) found.provider = read_provider(row, 8, m_box);
      return found;
    });
  }

  storage::Database& m_db;
  SecretBox m_box;
};

}  // namespace

std::unique_ptr<ModelStore> make_sqlite_model_store(storage::Database& database, SecretBox box) {
  return std::make_unique<SqliteModelStore>(database, std::move(box));
}

}  // namespace tessaro::service::models
