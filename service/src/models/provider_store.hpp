#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/secret_box.hpp"
#include "storage/database.hpp"

namespace tessaro::service::models {

// A provider record with its credentials in clear (they are sealed only inside the store).
struct Provider {
  int64_t id = 0;
  std::string provider;  // the identifier models name in model_provider
  std::string name;
  std::string key;
  std::string secret;
  std::string baseurl;
  std::string organization;
  std::string project;
  bool content_array = true;
  std::string icon;
  std::string description;
  int64_t created_at = 0;
};

// The fields an update sets; the others stay as they are.
struct ProviderChanges {
  std::optional<std::string> provider, name, key, secret, baseurl, organization, project, icon;
  std::optional<bool> content_array;
};

enum class ProviderWrite { done, absent, duplicate_identifier };

struct ProviderCreated {
  ProviderWrite outcome = ProviderWrite::done;
  int64_t id = 0;  // set when done
};

// The user's provider records. Every function is one transaction; a record of another user is
// treated exactly like an absent one. `key` and `secret` are sealed at rest.
class ProviderStore {
 public:
  virtual ~ProviderStore() = default;

  // The user's providers in creation order, credentials opened. A credential that cannot be
  // opened (the key file was replaced) reads as "".
  virtual std::vector<Provider> list(int64_t user_id) = 0;
  // The user's provider with that identifier, credentials opened.
  virtual std::optional<Provider> find(int64_t user_id, const std::string& provider) = 0;
  // Refused (duplicate_identifier) when the user has a provider with that identifier.
  virtual ProviderCreated create(int64_t user_id, const Provider& provider, int64_t now) = 0;
  // Sets the fields given. A new identifier is carried over to the user's models that named
  // the old one, in the same transaction.
  virtual ProviderWrite update(int64_t user_id, int64_t provider_id,
                               const ProviderChanges& changes) = 0;
  // Deletes the record; the models that name it stay and show no provider.
  virtual bool remove(int64_t user_id, int64_t provider_id) = 0;
};

std::unique_ptr<ProviderStore> make_sqlite_provider_store(storage::Database& database,
                                                          SecretBox box);

// Reads a provider row laid out as kProviderColumns (shared with the model lookups).
inline constexpr const char* kProviderColumns =
    "p.id, p.provider, p.provider_name, p.key_sealed, p.secret_sealed, p.baseurl, "
    "p.organization, p.project, p.is_content_array, p.provider_icon, p.description, p.created_at";
// `Rows` is either engine's rows.
template <typename Rows>
Provider read_provider(const Rows& rows, int row, int first, const SecretBox& box) {
  Provider p;
  p.id = rows.integer(row, first);
  p.provider = rows.text(row, first + 1);
  p.name = rows.text(row, first + 2);
  p.key = box.open(rows.text(row, first + 3)).value_or("");
  p.secret = box.open(rows.text(row, first + 4)).value_or("");
  p.baseurl = rows.text(row, first + 5);
  p.organization = rows.text(row, first + 6);
  p.project = rows.text(row, first + 7);
  p.content_array = rows.integer(row, first + 8) != 0;
  p.icon = rows.text(row, first + 9);
  p.description = rows.text(row, first + 10);
  p.created_at = rows.integer(row, first + 11);
  return p;
}

}  // namespace tessaro::service::models
