#include "models/sealed_values.hpp"

#include <vector>

#include "models/secret_box.hpp"

namespace tessaro::service::models {
namespace {

// A few are enough: one damaged value must not stop the service, a wrong key opens none.
constexpr int kSample = 5;

std::vector<std::string> sample_sealed(storage::Database& database) {
  return database.read([](storage::Transaction& tx) {
    auto rows = tx.prepare(
        "SELECT value FROM (SELECT key_sealed AS value FROM providers WHERE key_sealed <> '' "
        "UNION ALL SELECT secret_sealed FROM providers WHERE secret_sealed <> '') LIMIT ?");
    rows.bind_all(kSample);
    std::vector<std::string> found;
    while (rows.step()) found.push_back(rows.text(0));
    return found;
  });
}

}  // namespace

std::optional<std::string> sealed_values_problem(storage::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  return sealed_values_verdict(sample_sealed(database), key, key_file);
}

std::optional<std::string> sealed_values_verdict(const std::vector<std::string>& sealed,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  if (sealed.empty()) return std::nullopt;
  if (!key) {
    return "the key file " + key_file.string() +
           " is missing, but the database holds provider credentials sealed with it. Restore "
           "the key file from a backup of this data folder; a new key cannot open them, so none "
           "is written.";
  }
  const SecretBox box(key->derive(kProviderKeyPurpose));
  for (const std::string& value : sealed) {
    if (box.open(value)) return std::nullopt;
  }
  return "the key file " + key_file.string() +
         " does not open the provider credentials in the database (it was replaced or belongs "
         "to another data folder). Put back the key file this database was used with.";
}

}  // namespace tessaro::service::models
