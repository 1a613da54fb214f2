/*
 * SQLite ProviderStore on prepared statements, plus the Statement form of read_provider that it
 * and the SQLite model lookups use. Credentials are sealed with m_box as they are written and
 * opened as rows are read, so callers see only clear text. Each method is one transaction, and
 * every statement filters by user_id, so another user's record behaves as absent. Renaming a
 * provider also rewrites the user's models that named the old identifier, in the same write.
 */
#include "models/provider_store.hpp"

namespace tessaro::service::models {
namespace {

using storage::Transaction;

// True when a provider of this user other than except_id has the identifier; create passes 0,
// update the record's own id.
bool identifier_taken(Transaction& tx, int64_t user_id, const std::string& provider,
                      int64_t except_id) {
  return tx.prepare("SELECT 1 FROM providers WHERE user_id = ? AND provider = ? AND id <> ?")
      .bind_all(user_id, provider, except_id)
      .step();
}

class SqliteProviderStore final : public ProviderStore {
 public:
  SqliteProviderStore(storage::Database& database, SecretBox box)
      : m_db(database), m_box(std::move(box)) {}

  std::vector<Provider> list(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      auto rows = tx.prepare(std::string("SELECT ") + kProviderColumns +
                             " FROM providers p WHERE p.user_id = ? ORDER BY p.id");
      rows.bind_all(user_id);
      std::vector<Provider> found;
      while (rows.step()) found.push_back(read_provider(rows, 0, m_box));
      return found;
    });
  }

  std::optional<Provider> find(int64_t user_id, const std::string& provider) override {
    return m_db.read([&](Transaction& tx) -> std::optional<Provider> {
      auto row = tx.prepare(std::string("SELECT ") + kProviderColumns +
                            " FROM providers p WHERE p.user_id = ? AND p.provider = ?");
      if (!row.bind_all(user_id, provider).step()) return std::nullopt;
      return read_provider(row, 0, m_box);
    });
  }

  ProviderCreated create(int64_t user_id, const Provider& p, int64_t now) override {
    // Credentials are sealed inside the write, each with a fresh random nonce, so equal input
    // gives different stored text on every call.
    return m_db.write([&](Transaction& tx) {
      if (identifier_taken(tx, user_id, p.provider, 0)) {
        return ProviderCreated{ProviderWrite::duplicate_identifier, 0};
      }
      tx.exec(
          "INSERT INTO providers (user_id, provider, provider_name, key_sealed, secret_sealed, "
          "baseurl, organization, project, is_content_array, provider_icon, description, "
          "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          user_id, p.provider, p.name, m_box.seal(p.key), m_box.seal(p.secret), p.baseurl,
          p.organization, p.project, p.content_array ? 1 : 0, p.icon, p.description, now);
      return ProviderCreated{ProviderWrite::done, tx.last_insert_id()};
    });
  }

  ProviderWrite update(int64_t user_id, int64_t provider_id,
                       const ProviderChanges& changes) override {
    return m_db.write([&](Transaction& tx) {
      auto current = tx.prepare("SELECT provider FROM providers WHERE id = ? AND user_id = ?");
      // An unknown or foreign id returns absent before any change.
      if (!current.bind_all(provider_id, user_id).step()) return ProviderWrite::absent;
      const std::string old_identifier = current.text(0);
      // Only a real rename is checked for a clash and carried over to models. The same identifier,
      // or none, leaves the models alone.
      if (changes.provider && *changes.provider != old_identifier) {
        if (identifier_taken(tx, user_id, *changes.provider, provider_id)) {
          return ProviderWrite::duplicate_identifier;
        }
        tx.exec("UPDATE models SET provider = ? WHERE user_id = ? AND provider = ?",
                *changes.provider, user_id, old_identifier);
      }
      // One statement for every shape of change: a NULL parameter keeps the column.
      const auto sealed = [&](const std::optional<std::string>& plain) {
        return plain ? std::optional<std::string>(m_box.seal(*plain)) : std::nullopt;
      };
      std::optional<int64_t> content_array;
      if (changes.content_array.has_value()) content_array = *changes.content_array ? 1 : 0;
      tx.exec(
          "UPDATE providers SET provider = COALESCE(?, provider), "
          "provider_name = COALESCE(?, provider_name), key_sealed = COALESCE(?, key_sealed), "
          "secret_sealed = COALESCE(?, secret_sealed), baseurl = COALESCE(?, baseurl), "
          "organization = COALESCE(?, organization), project = COALESCE(?, project), "
          "is_content_array = COALESCE(?, is_content_array), "
          "provider_icon = COALESCE(?, provider_icon) WHERE id = ? AND user_id = ?",
          changes.provider, changes.name, sealed(changes.key), sealed(changes.secret),
          changes.baseurl, changes.organization, changes.project, content_array, changes.icon,
          provider_id, user_id);
      return ProviderWrite::done;
    });
  }

  bool remove(int64_t user_id, int64_t provider_id) override {
    return m_db.write([&](Transaction& tx) {
      // changes() gives the rows this DELETE removed; models naming the identifier are not
      // touched.
      tx.exec("DELETE FROM providers WHERE id = ? AND user_id = ?", provider_id, user_id);
      return tx.changes() > 0;
    });
  }

 private:
  storage::Database& m_db;
  SecretBox m_box;
};

}  // namespace

// Same column layout as the template read_provider, read from a stepped Statement. first is 0 for
// provider queries and 8 in the model lookups, where the key then sits at column 11 and the secret
// at 12.
Provider read_provider(const storage::Statement& row, int first, const SecretBox& box) {
  Provider p;
  p.id = row.integer(first);
  p.provider = row.text(first + 1);
  p.name = row.text(first + 2);
  p.key = box.open(row.text(first + 3)).value_or("");
  p.secret = box.open(row.text(first + 4)).value_or("");
  p.baseurl = row.text(first + 5);
  p.organization = row.text(first + 6);
  p.project = row.text(first + 7);
  p.content_array = row.integer(first + 8) != 0;
  p.icon = row.text(first + 9);
  p.description = row.text(first + 10);
  p.created_at = row.integer(first + 11);
  return p;
}

std::unique_ptr<ProviderStore> make_sqlite_provider_store(storage::Database& database,
                                                          SecretBox box) {
  return std::make_unique<SqliteProviderStore>(database, std::move(box));
}

}  // namespace tessaro::service::models
