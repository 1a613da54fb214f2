/*
 * Decides at start-up whether the provider credentials already in the database can be opened with
 * the key at hand. Each engine's overload reads at most kSample sealed key or secret values
 * through sample_sealed and hands them to sealed_values_verdict. The verdict returns a message
 * saying why the service must not start, or nullopt when it may, and works on plain strings alone.
 */
#include "models/sealed_values.hpp"

#include <vector>

#include "models/postgres_model_stores.hpp"
#include "models/secret_box.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::models {
namespace {

// A few are enough: one damaged value must not stop the service, a wrong key opens none.
constexpr int kSample = 5;

// Collects up to kSample non-empty sealed values from the key and secret columns of every user's
// providers, in one read transaction. Empty columns are left out because they hold no sealed text
// to try.
template <typename Database>
std::vector<std::string> sample_sealed(Database& database) {
  return database.read([](auto& tx) {
    const auto rows = tx.query(
        "SELECT value FROM (SELECT key_sealed AS value FROM providers WHERE key_sealed <> '' "
        "UNION ALL SELECT secret_sealed FROM providers WHERE secret_sealed <> '') s LIMIT $1",
        kSample);
    std::vector<std::string> found;
    for (int row = 0; row < rows.size(); ++row) found.push_back(rows.text(row, 0));
    return found;
  });
}

}  // namespace

std::optional<std::string> sealed_values_problem(storage::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  return sealed_values_verdict(sample_sealed(database), key, key_file);
}

std::optional<std::string> sealed_values_problem(storage::postgres::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  return sealed_values_verdict(sample_sealed(database), key, key_file);
}

std::optional<std::string> sealed_values_verdict(const std::vector<std::string>& sealed,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file) {
  // With nothing sealed, no key can lose data, so a missing or new key is accepted.
  if (sealed.empty()) return std::nullopt;
  if (!key) {
    return "the key file " + key_file.string() +
           " is missing, but the database holds provider credentials sealed with it. Restore "
           "the key file from a backup of this data folder; a new key cannot open them, so none "
           "is written.";
  }
  const SecretBox box(key->derive(kProviderKeyPurpose));
  // One value that opens is enough to accept the key. Only when every sampled value fails is the
  // key judged wrong.
  for (const std::string& value : sealed) {
    if (box.open(value)) return std::nullopt;
  }
  return "the key file " + key_file.string() +
         " does not open the provider credentials in the database (it was replaced or belongs "
         "to another data folder). Put back the key file this database was used with.";
}

}  // namespace tessaro::service::models
