// The models family's stores on each storage engine: providers with sealed credentials, models
// joined with their provider, and model types, giving the same answers on SQLite and PostgreSQL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "account/account_migrations.hpp"
#include "account/account_store.hpp"
#include "engine_fixtures.hpp"
#include "models/models_migrations.hpp"
#include "models/postgres_model_stores.hpp"
#include "models/sealed_values.hpp"
#include "postgres_test_database.hpp"
#include "records/item_ids.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::testing {
namespace {

using namespace models;

// Both engines migrate with this one combined list, so any difference in answers between them
// comes from the stores, not from the schema.
std::vector<storage::Migration> models_schema() {
  return joined_migrations(
      {account::account_migrations(), records::item_id_migrations(), models::models_migrations()});
}

// This path is never created; it is only passed to sealed_values_problem as the key's location,
// and the tests check only whether a problem is reported, never its text.
const std::filesystem::path kKeyFile = "/nowhere/secret.key";

// Holds everything one engine gives a test. Members are destroyed in reverse order of declaration,
// so the stores go first, then the database, and the folder last.
struct Engine {
  std::shared_ptr<void> folder;  // removed last
  // Type-erased so that either engine's database type fits one field; the shared_ptr still
  // destroys it with the deleter of its real type.
  std::shared_ptr<void> database;
  std::unique_ptr<account::AccountStore> accounts;
  std::unique_ptr<ProviderStore> providers;
  std::unique_ptr<ModelStore> models;
  std::unique_ptr<ModelTypeStore> types;
  // Whether the service may start with `key` on this database.
  std::function<std::optional<std::string>(const std::optional<Secrets>&)> key_problem;
};

// A key of its own per name, made once as the service makes one; its folder is not kept.
const Secrets& test_secrets(char name) {
  // Each name's key is made once per test process and kept in this map, so every engine and every
  // test that asks for 'a' seals and checks with the same key.
  static std::map<char, Secrets> made;
  if (auto found = made.find(name); found != made.end()) return found->second;
  // The process id in the folder name keeps test processes that run at the same time from sharing
  // a key folder.
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tessaro-models-key-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::create_directories(folder);
  const Secrets secrets = Secrets::load_or_create(folder);
  // Once loaded, the key lives only in memory: the folder is gone, so this map is the only place
  // the key is kept for later calls.
  std::filesystem::remove_all(folder);
  // std::map keeps references to its elements valid when later names are inserted, so the returned
  // reference stays usable for the whole run.
  return made.emplace(name, secrets).first->second;
}

Engine sqlite_engine() {
  // The engine keeps a share of folder.keep, and that share outlives this local ScratchFolder.
  const ScratchFolder folder = scratch_folder("tessaro-models-engine");
  std::shared_ptr<storage::Database> db = storage::Database::open(folder.path / "tessaro.db");
  db->migrate(models_schema());
  // The provider and model stores share one box sealed with key 'a' under the "provider" label.
  // This is why the credential test expects 'a' to pass and 'b' to fail.
  const SecretBox box(test_secrets('a').derive("provider"));
  return {folder.keep,
          db,
          account::make_sqlite_account_store(*db),
          make_sqlite_provider_store(*db, box),
          make_sqlite_model_store(*db, box),
          make_sqlite_model_type_store(*db),
          [db](const std::optional<Secrets>& key) {
            return sealed_values_problem(*db, key, kKeyFile);
          }};
}

Engine postgres_engine() {
  std::shared_ptr<storage::postgres::Database> db =
      storage::postgres::Database::connect(fresh_postgres_database());
  db->migrate(models_schema());
  const SecretBox box(test_secrets('a').derive("provider"));
  // PostgreSQL needs no scratch folder: each engine gets a fresh database instead.
  return {nullptr,
          db,
          account::make_postgres_account_store(*db),
          make_postgres_provider_store(*db, box),
          make_postgres_model_store(*db, box),
          make_postgres_model_type_store(*db),
          [db](const std::optional<Secrets>& key) {
            return sealed_values_problem(*db, key, kKeyFile);
          }};
}

// Every call gets this same clock value, so created_at can be compared exactly.
constexpr int64_t kNow = 1'800'000'000;

// The parameter is an engine factory. SetUp calls it for each test, so tests share no stored rows,
// only the key cache.
class ModelsStoreEngines : public ::testing::TestWithParam<std::function<Engine()>> {
 protected:
  void SetUp() override {
    engine = GetParam()();
    // Two users let each test check that one user's records are hidden from, and unchangeable by,
    // the other.
    user = new_user("13800000001");
    other = new_user("13800000002");
  }
  int64_t new_user(const std::string& phone) {
    // A code is issued with hash "h" and then signed in with that same hash, so sign-in is
    // accepted. The nonce is made per phone so that the second user's request does not reuse the
    // first one's captcha.
    engine.accounts->issue_code({phone, "1.1.1.1", "nonce-" + phone, kNow + 600, "h"}, kNow);
    return engine.accounts->sign_in({phone, "1.1.1.1", "h", "t-" + phone, "d"}, kNow).user_id;
  }
  // The key embeds the identifier, so each provider's credential is distinct and can be checked
  // after it is unsealed.
  Provider provider(const std::string& identifier) {
    Provider p;
    p.provider = identifier;
    p.name = "Vendor " + identifier;
    p.key = "sk-" + identifier + "-0123456789";
    p.baseurl = "https://api.example.com/v1";
    p.content_array = false;
    p.icon = "data:image/png;base64,AAAA";
    return p;
  }
  Engine engine;
  int64_t user = 0;
  int64_t other = 0;
};

TEST_P(ModelsStoreEngines, ProvidersKeepCredentialsSealedAndPerUser) {
  // Before any provider is written, nothing is sealed, so even starting without a key raises no
  // problem.
  ASSERT_EQ(engine.key_problem(std::nullopt), std::nullopt) << "nothing sealed yet";
  const auto made = engine.providers->create(user, provider("openai"), kNow);
  ASSERT_EQ(made.outcome, ProviderWrite::done);
  EXPECT_EQ(engine.providers->create(user, provider("openai"), kNow).outcome,
            ProviderWrite::duplicate_identifier);
  // Identifiers are unique per user only: the other user may reuse "openai".
  EXPECT_EQ(engine.providers->create(other, provider("openai"), kNow).outcome, ProviderWrite::done);

  const auto found = engine.providers->find(user, "openai");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, made.id);
  // The key comes back in plain text, so find unseals what create sealed.
  EXPECT_EQ(found->key, "sk-openai-0123456789");
  EXPECT_FALSE(found->content_array);
  EXPECT_EQ(found->created_at, kNow);
  ASSERT_EQ(engine.providers->list(user).size(), 1u);

  // A sealed value now exists: only the key that sealed it lets the service start.
  EXPECT_EQ(engine.key_problem(test_secrets('a')), std::nullopt);
  EXPECT_NE(engine.key_problem(test_secrets('b')), std::nullopt);
  EXPECT_NE(engine.key_problem(std::nullopt), std::nullopt);

  // Removing by id is scoped to the owner, so another user's attempt returns false and leaves the
  // record in place.
  EXPECT_FALSE(engine.providers->remove(other, made.id)) << "another user's record";
  EXPECT_TRUE(engine.providers->remove(user, made.id));
  EXPECT_EQ(engine.providers->find(user, "openai"), std::nullopt);
}

TEST_P(ModelsStoreEngines, ProviderUpdateSetsOnlyWhatIsGivenAndCarriesTheIdentifier) {
  const auto made = engine.providers->create(user, provider("old"), kNow);
  // The model refers to its provider by identifier "old", which the rename below changes.
  ASSERT_EQ(engine.models->create(user, {"My model", "gpt-x", "chat", "old"}, kNow).outcome,
            ModelWrite::done);
  // "taken" exists only so that renaming "old" to it collides.
  engine.providers->create(user, provider("taken"), kNow);

  ProviderChanges rename;
  rename.provider = "taken";
  EXPECT_EQ(engine.providers->update(user, made.id, rename), ProviderWrite::duplicate_identifier);
  // For the other user the record does not exist, so the answer is absent rather than
  // duplicate_identifier.
  EXPECT_EQ(engine.providers->update(other, made.id, rename), ProviderWrite::absent);

  ProviderChanges changes;
  changes.provider = "new";
  changes.key = "sk-new-key-000000";
  changes.content_array = true;
  ASSERT_EQ(engine.providers->update(user, made.id, changes), ProviderWrite::done);
  const auto updated = engine.providers->find(user, "new");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->key, "sk-new-key-000000");
  EXPECT_TRUE(updated->content_array);
  EXPECT_EQ(updated->name, "Vendor old") << "fields not given stay";
  EXPECT_EQ(updated->baseurl, "https://api.example.com/v1");

  const auto model = engine.models->find_by_label(user, "My model");
  ASSERT_TRUE(model);
  // The model's stored provider identifier follows the rename, and the joined provider carries the
  // new key. provider_name stays "Vendor old" because the name was not among the changes.
  EXPECT_EQ(model->model.fields.provider, "new");
  ASSERT_TRUE(model->provider);
  EXPECT_EQ(model->provider->key, "sk-new-key-000000");
  EXPECT_EQ(model->model.provider_name, "Vendor old");
}

TEST_P(ModelsStoreEngines, ModelsJoinTheirProviderAndFindTheOldestEnabledOfAType) {
  engine.providers->create(user, provider("p"), kNow);
  const auto first = engine.models->create(user, {"First", "e-1", "embedding", "p"}, kNow);
  // "none" names a provider this user does not have, so this model joins no provider.
  const auto second = engine.models->create(user, {"Second", "e-2", "embedding", "none"}, kNow);
  ASSERT_EQ(first.outcome, ModelWrite::done);
  ASSERT_EQ(second.outcome, ModelWrite::done);
  EXPECT_EQ(engine.models->create(user, {"First", "x", "chat", "p"}, kNow).outcome,
            ModelWrite::duplicate_label);
  // Updating a model to another model's label is refused, just as creating one is.
  EXPECT_EQ(engine.models->update(user, second.id, {"First", "e-2", "embedding", "none"}),
            ModelWrite::duplicate_label);
  EXPECT_EQ(engine.models->update(other, second.id, {"Other", "e", "embedding", "p"}),
            ModelWrite::absent);

  const auto listed = engine.models->list(user);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].provider_name, "Vendor p");
  EXPECT_EQ(listed[0].provider_icon, "data:image/png;base64,AAAA");
  // An unmatched provider leaves the joined name empty rather than dropping the model from the
  // list.
  EXPECT_EQ(listed[1].provider_name, "") << "names no provider of the user";

  // Both models were made at kNow, yet the first one is returned.
  auto found = engine.models->find_enabled_of_type(user, "embedding");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->model.id, first.id);
  // Once the first model is disabled, the search falls to the second. That model has no provider,
  // so none is attached to the result.
  ASSERT_TRUE(engine.models->set_valid(user, first.id, false));
  found = engine.models->find_enabled_of_type(user, "embedding");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->model.id, second.id);
  EXPECT_FALSE(found->provider.has_value());
  // Lookup by label also skips disabled models, so "First" is no longer found.
  EXPECT_EQ(engine.models->find_enabled_by_label(user, "First"), std::nullopt);
  EXPECT_FALSE(engine.models->set_valid(other, second.id, false));
  EXPECT_TRUE(engine.models->remove(user, second.id));
  EXPECT_FALSE(engine.models->remove(user, second.id));
  // With one model disabled and the other removed, the user has no enabled embedding model left.
  EXPECT_FALSE(engine.models->has_enabled_model_of_type(user, "embedding"));
}

TEST_P(ModelsStoreEngines, TypesAreTheSharedVocabularyThenEachUsersOwn) {
  const auto shared = engine.types->list(user);
  // A new user already sees the shared types, and the shared ones come first.
  ASSERT_FALSE(shared.empty());
  EXPECT_TRUE(shared.front().shared);
  const std::string taken = shared.front().value;
  // A value already used by a shared type is refused for the user's own type.
  EXPECT_EQ(engine.types->create(user, {0, "Dup", taken, "", "", "", false}, kNow), std::nullopt);
  const auto made = engine.types->create(user, {0, "Mine", "mine", "d", "", "p", false}, kNow);
  ASSERT_TRUE(made);
  const auto mine = engine.types->list(user);
  ASSERT_EQ(mine.size(), shared.size() + 1);
  // The user's own type is listed after the shared ones.
  EXPECT_EQ(mine.back().id, *made);
  EXPECT_FALSE(mine.back().shared);
  EXPECT_EQ(mine.back().default_provider, "p");
  EXPECT_EQ(engine.types->list(other).size(), shared.size()) << "another user's type is unseen";
}

// One instance runs on SQLite and one on PostgreSQL; EngineName() labels each.
INSTANTIATE_TEST_SUITE_P(Engines, ModelsStoreEngines,
                         ::testing::Values(std::function<Engine()>(sqlite_engine),
                                           std::function<Engine()>(postgres_engine)),
                         EngineName());

}  // namespace
}  // namespace tessaro::service::testing
