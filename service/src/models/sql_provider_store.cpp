// The provider store, written once for both engines (see account/sql_account_store.cpp).
#include "models/postgres_model_stores.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::models {
namespace {

// ProviderStore for either engine through $n-parameter queries. Credentials go through m_box: they
// are sealed before they are written and opened by read_provider as rows are read. Every statement
// filters by user_id.
template <typename Database>
class SqlProviderStore final : public ProviderStore {
 public:
  SqlProviderStore(Database& database, SecretBox box) : m_db(database), m_box(std::move(box)) {}

  // Rows follow kProviderColumns from column 0, so read_provider is called with first = 0.
  std::vector<Provider> list(int64_t user_id) override {
    return m_db.read([&](auto& tx) {
      const auto rows = tx.query(std::string("SELECT ") + kProviderColumns +
                                     " FROM providers p WHERE p.user_id = $1 ORDER BY p.id",
                                 user_id);
      std::vector<Provider> found;
      for (int row = 0; row < rows.size(); ++row) {
        found.push_back(read_provider(rows, row, 0, m_box));
      }
      return found;
    });
  }

  // Looks up by the identifier that models name, not by id; nullopt when the user has no such
  // provider.
  std::optional<Provider> find(int64_t user_id, const std::string& provider) override {
    return m_db.read([&](auto& tx) -> std::optional<Provider> {
      const auto rows = tx.query(std::string("SELECT ") + kProviderColumns +
                                     " FROM providers p WHERE p.user_id = $1 AND p.provider = $2",
                                 user_id, provider);
      if (rows.empty()) return std::nullopt;
      return read_provider(rows, 0, 0, m_box);
    });
  }

  ProviderCreated create(int64_t user_id, const Provider& p, int64_t now) override {
    // Sealed once, outside the work: a retried transaction stores the same text.
    const std::string key = m_box.seal(p.key);
    const std::string secret = m_box.seal(p.secret);
    return m_db.write([&](auto& tx) {
      // The duplicate check and the insert run in the same transaction. 0 is the id to skip, since
      // the record does not exist yet.
      if (identifier_taken(tx, user_id, p.provider, 0)) {
        return ProviderCreated{ProviderWrite::duplicate_identifier, 0};
      }
      const auto made = tx.query(
          "INSERT INTO providers (user_id, provider, provider_name, key_sealed, secret_sealed, "
          "baseurl, organization, project, is_content_array, provider_icon, description, "
          "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12) RETURNING id",
          user_id, p.provider, p.name, key, secret, p.baseurl, p.organization, p.project,
          p.content_array ? 1 : 0, p.icon, p.description, now);
      return ProviderCreated{ProviderWrite::done, made.integer(0, 0)};
    });
  }

  ProviderWrite update(int64_t user_id, int64_t provider_id,
                       const ProviderChanges& changes) override {
    // Only the credentials that are given are sealed, before the transaction as in create. A
    // missing one stays nullopt and binds as NULL, which keeps the stored value. A given empty
    // string seals to "" and so clears it.
    const auto sealed = [&](const std::optional<std::string>& plain) {
      return plain ? std::optional<std::string>(m_box.seal(*plain)) : std::nullopt;
    };
    const std::optional<std::string> key = sealed(changes.key);
    const std::optional<std::string> secret = sealed(changes.secret);
    // The flag binds as 1 or 0, or as NULL when not given; the CAST in the statement fixes that
    // parameter's type as integer.
    std::optional<int64_t> content_array;
    if (changes.content_array.has_value()) content_array = *changes.content_array ? 1 : 0;
    return m_db.write([&](auto& tx) {
      const auto current = tx.query("SELECT provider FROM providers WHERE id = $1 AND user_id = $2",
                                    provider_id, user_id);
      // An unknown or foreign id ends the write before anything changes.
      if (current.empty()) return ProviderWrite::absent;
      const std::string old_identifier = current.text(0, 0);
      // Only a real rename is checked and carried over. The clash check skips this record. Models
      // still naming the old identifier are pointed at the new one before the record itself
      // changes. Example: renaming "a" to "b" rewrites every model of this user whose provider is
      // "a".
      if (changes.provider && *changes.provider != old_identifier) {
        if (identifier_taken(tx, user_id, *changes.provider, provider_id)) {
          return ProviderWrite::duplicate_identifier;
        }
        tx.exec("UPDATE models SET provider = $1 WHERE user_id = $2 AND provider = $3",
                *changes.provider, user_id, old_identifier);
      }
      // One statement for every shape of change: a NULL parameter keeps the column.
      tx.exec(
          "UPDATE providers SET provider = COALESCE($1, provider), "
          "provider_name = COALESCE($2, provider_name), key_sealed = COALESCE($3, key_sealed), "
          "secret_sealed = COALESCE($4, secret_sealed), baseurl = COALESCE($5, baseurl), "
          "organization = COALESCE($6, organization), project = COALESCE($7, project), "
          "is_content_array = COALESCE(CAST($8 AS INTEGER), is_content_array), "
          "provider_icon = COALESCE($9, provider_icon) WHERE id = $10 AND user_id = $11",
          changes.provider, changes.name, key, secret, changes.baseurl, changes.organization,
          changes.project, content_array, changes.icon, provider_id, user_id);
      return ProviderWrite::done;
    });
  }

  // False for an unknown id or another user's record.
  bool remove(int64_t user_id, int64_t provider_id) override {
    return m_db.write([&](auto& tx) {
      return tx.exec("DELETE FROM providers WHERE id = $1 AND user_id = $2", provider_id, user_id) >
             0;
    });
  }

 private:
  // True when a provider of this user other than except_id already uses the identifier.
  template <typename Transaction>
  static bool identifier_taken(Transaction& tx, int64_t user_id, const std::string& provider,
                               int64_t except_id) {
    return !tx.query("SELECT 1 FROM providers WHERE user_id = $1 AND provider = $2 AND id <> $3",
                     user_id, provider, except_id)
                .empty();
  }

  Database& m_db;
  SecretBox m_box;
};

}  // namespace

std::unique_ptr<ProviderStore> make_sqlite_provider_store(storage::Database& database,
                                                          SecretBox box) {
  return std::make_unique<SqlProviderStore<storage::Database>>(database, std::move(box));
}

std::unique_ptr<ProviderStore> make_postgres_provider_store(storage::postgres::Database& database,
                                                            SecretBox box) {
  return std::make_unique<SqlProviderStore<storage::postgres::Database>>(database, std::move(box));
}

}  // namespace tessaro::service::models
