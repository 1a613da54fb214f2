// Models, model types and providers over HTTP, and the model lookups the AI call uses.
#include <fstream>

#include "core/secrets.hpp"
#include "models/model_store.hpp"
#include "models/postgres_model_stores.hpp"
#include "models/secret_box.hpp"
#include "service_fixture.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::testing {
namespace {

// Prefix of every route in these tests; call appends the route name to it.
const std::string kChat = "/api/vip/lumo_chat/";
const std::string kIcon = "data:image/png;base64,iVBORw0KGgo=";

// Each member of `expected` stands in `record` with that value; other members are not looked at.
void expect_members(const json& record, const json& expected) {
  // A member that record lacks is read as a null JSON value, so it fails against any expected
  // non-null value and is reported by name.
  for (const auto& [name, value] : expected.items()) {
    EXPECT_EQ(record.contains(name) ? record.at(name) : json(), value) << name;
  }
}

// Each test gets a fresh service with two signed-in users, so ids and lists start empty apart from
// seeded model types.
class ModelConfig : public ::testing::Test {
 protected:
  // status() is the Status inside the reply's envelope, not the HTTP code; the bad-input test
  // checks the two apart.
  Reply call(const std::string& name, const json& body, const std::string& token) {
    return service.post(kChat + name, body, token);
  }
  // Fails the test on any Status but 200, yet still returns. The id is 0 when provider_id is
  // missing, so later steps may run on a wrong id.
  int64_t add_provider(const std::string& token, const std::string& identifier,
                       const std::string& key = "sk-test-0123456789") {
    const Reply reply = call("create_provider",
                             {{"user_id", 1},
                              {"provider", identifier},
                              {"provider_name", identifier + " 接口"},
                              {"key", key},
                              {"secret", "secret-" + identifier},
                              {"baseurl", "https://api.example.com/v1"},
                              {"organization", "org-1"},
                              {"project", ""},
                              {"IsContentArray", 0},
                              {"provider_icon", kIcon}},
                             token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("provider_id", int64_t{0});
  }
  // The defaults tie the model to a provider named openai, the one tests add first. model_value is
  // the label plus "-v", so "GPT" gives "GPT-v", which the lookup test relies on.
  int64_t add_model(const std::string& token, const std::string& label,
                    const std::string& type = "openai", const std::string& provider = "openai") {
    const Reply reply = call("create_model",
                             {{"model_label", label},
                              {"model_value", label + "-v"},
                              {"model_type", type},
                              {"model_provider", provider}},
                             token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("model_id", int64_t{0});
  }
  json models(const std::string& token) {
    return call("get_model_list", json::object(), token).body["Models"];
  }
  json providers(const std::string& token) {
    return call("get_provider_list", json::object(), token).body["Providers"];
  }
  json types(const std::string& token) {
    // Posts an empty body rather than {}, as the type list must accept a request without a body.
    return service.post_raw(kChat + "get_model_type_list", "", token).body["ModelTypes"];
  }

  // Declared before alice and bob, so the service exists when their sign-ins run in their
  // initialisers.
  TestService service;
  std::string alice = service.sign_in("13700000001");
  std::string bob = service.sign_in("13700000002");
};

TEST_F(ModelConfig, TheTypeListNeedsNoBodyAndHoldsTheSeededVocabularyWithIcons) {
  const Reply reply = service.post_raw(kChat + "get_model_type_list", "", alice);
  ASSERT_EQ(reply.status(), 200) << reply.text;
  std::map<std::string, json> by_value;
  // Keyed by type_value. Each seeded value must then have an integer id, a non-empty name, a
  // description and an SVG data-URL icon.
  for (const json& type : reply.body["ModelTypes"]) by_value[type["type_value"]] = type;
  for (const char* value :
       {"openai", "deepseek", "kimi", "doubao", "qwen", "claude", "grok", "embedding"}) {
    // ASSERT, not EXPECT: indexing the map below would otherwise insert an empty entry and fail on
    // null members instead.
    ASSERT_TRUE(by_value.count(value)) << value;
    const json& type = by_value[value];
    EXPECT_TRUE(type["type_id"].is_number_integer());
    EXPECT_FALSE(type["type_name"].get<std::string>().empty());
    EXPECT_TRUE(type["description"].is_string());
    EXPECT_EQ(type["model_icon"].get<std::string>().rfind("data:image/svg+xml;base64,", 0), 0u);
  }
}

TEST_F(ModelConfig, ACreatedTypeIsListedForItsCreatorOnly) {
  const Reply created = call("create_model_type",
                             {{"type_name", "本地模型"},
                              {"type_value", "local_model"},
                              {"description", "自己部署的"},
                              {"model_icon", kIcon}},
                             alice);
  ASSERT_EQ(created.status(), 200) << created.text;
  const json mine = types(alice);
  // A new type is listed last for its creator, and TypeId in the create reply is the type_id it is
  // listed under.
  ASSERT_EQ(mine.back()["type_id"], created.body["TypeId"]);
  EXPECT_EQ(mine.back()["type_name"], "本地模型");
  EXPECT_EQ(mine.back()["type_value"], "local_model");
  EXPECT_EQ(mine.back()["description"], "自己部署的");
  EXPECT_EQ(mine.back()["model_icon"], kIcon);
  for (const json& type : types(bob)) EXPECT_NE(type["type_value"], "local_model");

  // A value is unique per user, and a seeded value counts for every user. Alice cannot repeat
  // hers, and Bob cannot take openai.
  EXPECT_EQ(call("create_model_type", {{"type_name", "再来"}, {"type_value", "local_model"}}, alice)
                .status(),
            400);
  EXPECT_EQ(
      call("create_model_type", {{"type_name", "重复"}, {"type_value", "openai"}}, bob).status(),
      400);
  // Bob may still use the value Alice took for a type of his own.
  EXPECT_EQ(call("create_model_type", {{"type_name", "鲍勃的"}, {"type_value", "local_model"}}, bob)
                .status(),
            200);
}

TEST_F(ModelConfig, AModelListShowsItsProvidersNameAndIconAndKeepsDisabledModels) {
  add_provider(alice, "openai");
  const int64_t id = add_model(alice, "GPT 4o");
  // A provider name no provider has, so this model is listed with an empty provider_name.
  const int64_t orphan = add_model(alice, "无主", "qwen", "nobody");

  json list = models(alice);
  // Models are listed in the order they were made: the linked model first, then the orphan.
  ASSERT_EQ(list.size(), 2u);
  expect_members(list[0], {{"model_id", id},
                           {"model_label", "GPT 4o"},
                           {"model_value", "GPT 4o-v"},
                           {"model_type", "openai"},
                           {"model_provider", "openai"},
                           {"provider_name", "openai 接口"},
                           {"provider_icon", kIcon},
                           {"is_valid", 1}});
  EXPECT_TRUE(list[0]["created_time"].is_string());
  expect_members(list[1], {{"model_id", orphan}, {"provider_name", ""}});
  EXPECT_TRUE(models(bob).empty());

  // Disabling keeps the model in the list with is_valid 0 rather than removing it; enabling sets
  // it back to 1.
  ASSERT_EQ(call("disable_model", {{"model_id", id}}, alice).status(), 200);
  list = models(alice);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["is_valid"], 0);
  ASSERT_EQ(call("enable_model", {{"model_id", id}}, alice).status(), 200);
  EXPECT_EQ(models(alice)[0]["is_valid"], 1);

  ASSERT_EQ(call("update_model",
                 {{"model_id", id},
                  {"model_label", "GPT 4.1"},
                  {"model_value", "gpt-4.1"},
                  {"model_type", "openai"},
                  {"model_provider", "openai"}},
                 alice)
                .status(),
            200);
  EXPECT_EQ(models(alice)[0]["model_value"], "gpt-4.1");
  // After the delete only the orphan remains, so deleting one model does not touch another.
  ASSERT_EQ(call("delete_model", {{"model_id", id}}, alice).status(), 200);
  list = models(alice);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["model_id"], orphan);
}

TEST_F(ModelConfig, ProvidersListTheirCredentialsInClearToTheOwnerOnly) {
  const int64_t id = add_provider(alice, "deepseek");
  // The owner sees key and secret in clear. description is only checked for being a string because
  // the create call sent none.
  const json list = providers(alice);
  ASSERT_EQ(list.size(), 1u);
  expect_members(list[0], {{"provider_id", id},
                           {"provider", "deepseek"},
                           {"provider_name", "deepseek 接口"},
                           {"key", "sk-test-0123456789"},
                           {"secret", "secret-deepseek"},
                           {"baseurl", "https://api.example.com/v1"},
                           {"organization", "org-1"},
                           {"project", ""},
                           {"IsContentArray", 0},
                           {"provider_icon", kIcon}});
  EXPECT_TRUE(list[0]["description"].is_string());
  EXPECT_TRUE(providers(bob).empty());
  // A user id in the body widens nothing.
  EXPECT_TRUE(call("get_provider_list", {{"user_id", service.user_id_of(alice)}}, bob)
                  .body["Providers"]
                  .empty());
}

TEST_F(ModelConfig, ProviderCredentialsAreNotInClearInTheDataFolder) {
  // A distinctive key, so finding it anywhere in the stored text can only mean it was written in
  // clear.
  const std::string key = "sk-find-me-if-you-can-4242";
  add_provider(alice, "kimi", key);
  ASSERT_EQ(providers(alice)[0]["key"], key);
  const std::string all = service.stored_text();
  // The provider's name is found, which shows the search reaches the rows; the key and secret
  // beside it must not be.
  EXPECT_NE(all.find("kimi 接口"), std::string::npos);  // the search does reach the rows
  EXPECT_EQ(all.find(key), std::string::npos);
  EXPECT_EQ(all.find("secret-kimi"), std::string::npos);
  // The key file must carry exactly owner read and write, with no group or other bits.
  EXPECT_EQ(std::filesystem::status(service.data_dir() / "secret.key").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(ModelConfig, AProviderUpdateChangesOnlyTheFieldsSent) {
  const int64_t id = add_provider(alice, "openai");
  add_model(alice, "GPT");
  // Only IsContentArray is sent here, so key and provider_name must keep their earlier values.
  ASSERT_EQ(
      call("update_provider", {{"user_id", 1}, {"provider_id", id}, {"IsContentArray", 1}}, alice)
          .status(),
      200);
  expect_members(
      providers(alice)[0],
      {{"IsContentArray", 1}, {"key", "sk-test-0123456789"}, {"provider_name", "openai 接口"}});

  // The second update sends no user_id: the owner comes from the token.
  ASSERT_EQ(call("update_provider",
                 {{"provider_id", id}, {"key", "sk-new"}, {"provider", "openai-cn"}}, alice)
                .status(),
            200);
  expect_members(providers(alice)[0],
                 {{"key", "sk-new"}, {"secret", "secret-openai"}, {"provider", "openai-cn"}});
  // The model follows its provider's new identifier.
  expect_members(models(alice)[0],
                 {{"model_provider", "openai-cn"}, {"provider_name", "openai 接口"}});

  // Deleting the provider leaves its model in place; the model's provider_name then reads empty.
  ASSERT_EQ(call("delete_provider", {{"provider_id", id}}, alice).status(), 200);
  EXPECT_TRUE(providers(alice).empty());
  EXPECT_EQ(models(alice)[0]["provider_name"], "");
}

TEST_F(ModelConfig, AnotherUsersRecordsAreRefusedLikeAbsentOnesAndStayUnchanged) {
  const int64_t provider = add_provider(alice, "openai");
  const int64_t model = add_model(alice, "GPT");
  struct Case {
    const char* path;
    json body;
    const char* id_member;
  };
  // One case for each change on a record id: Bob names Alice's record, which must be refused.
  const std::vector<Case> cases = {
      {"update_model",
       {{"model_id", model},
        {"model_label", "x"},
        {"model_value", "x"},
        {"model_type", "x"},
        {"model_provider", "x"}},
       "model_id"},
      {"disable_model", {{"model_id", model}}, "model_id"},
      {"delete_model", {{"model_id", model}}, "model_id"},
      {"update_provider", {{"provider_id", provider}, {"key", "stolen"}}, "provider_id"},
      {"delete_provider", {{"provider_id", provider}}, "provider_id"},
  };
  for (const Case& c : cases) {
    const Reply foreign = call(c.path, c.body, bob);
    json absent = c.body;
    // The same body with the id moved 1000 past Alice's record. Bob must get the same 404 and
    // message as for his attempt on her record, so the reply never shows that her record exists.
    absent[c.id_member] = c.body[c.id_member].get<int64_t>() + 1000;
    const Reply nowhere = call(c.path, absent, bob);
    EXPECT_EQ(foreign.status(), 404) << c.path;
    EXPECT_EQ(foreign.status(), nowhere.status()) << c.path;
    EXPECT_EQ(foreign.message(), nowhere.message()) << c.path;
  }
  // After all of Bob's attempts, Alice's model keeps its label and stays enabled, and her provider
  // keeps its key.
  const json mine = models(alice);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["model_label"], "GPT");
  EXPECT_EQ(mine[0]["is_valid"], 1);
  ASSERT_EQ(providers(alice).size(), 1u);
  EXPECT_EQ(providers(alice)[0]["key"], "sk-test-0123456789");
}

TEST_F(ModelConfig, BadInputIsRefusedWithStatus400AndChangesNothing) {
  const int64_t provider = add_provider(alice, "openai");
  const int64_t model = add_model(alice, "GPT");
  const json good_model = {{"model_label", "新"},
                           {"model_value", "v"},
                           {"model_type", "openai"},
                           {"model_provider", "openai"}};
  struct Case {
    const char* path;
    json body;
  };
  // Missing or empty required fields, members of the wrong JSON type, taken names or values, an
  // IsContentArray out of range, a base URL that is not http(s) and an icon that is not a data
  // URL.
  const std::vector<Case> cases = {
      {"create_model", json::object()},
      {"create_model", {{"model_label", "新"}, {"model_value", "v"}, {"model_type", "t"}}},
      {"create_model",
       {{"model_label", ""}, {"model_value", "v"}, {"model_type", "t"}, {"model_provider", "p"}}},
      {"create_model",
       {{"model_label", 7}, {"model_value", "v"}, {"model_type", "t"}, {"model_provider", "p"}}},
      {"create_model",
       {{"model_label", "GPT"},
        {"model_value", "v"},
        {"model_type", "t"},
        {"model_provider", "p"}}},  // the label is taken
      {"update_model", good_model},
      {"update_model", {{"model_id", "1"}}},
      {"enable_model", json::object()},
      {"disable_model", {{"model_id", true}}},
      {"delete_model", {{"model_id", nullptr}}},
      {"create_model_type", {{"type_name", "名"}}},
      {"create_model_type", {{"type_name", " "}, {"type_value", "v"}}},
      {"create_model_type",
       {{"type_name", "名"}, {"type_value", "v"}, {"model_icon", "javascript:1"}}},
      {"create_provider", {{"provider", "x"}}},
      {"create_provider", {{"provider", ""}, {"provider_name", "名"}}},
      {"create_provider", {{"provider", "openai"}, {"provider_name", "重复"}}},
      {"create_provider", {{"provider", "y"}, {"provider_name", "名"}, {"IsContentArray", 3}}},
      {"create_provider", {{"provider", "y"}, {"provider_name", "名"}, {"baseurl", "file:///etc"}}},
      {"create_provider", {{"provider", "y"}, {"provider_name", "名"}, {"key", 42}}},
      {"update_provider", {{"key", "k"}}},
      {"update_provider", {{"provider_id", provider}, {"provider_name", ""}}},
      {"delete_provider", {{"provider_id", "abc"}}},
  };
  for (const Case& c : cases) {
    const Reply reply = call(c.path, c.body, alice);
    // Bad input is still answered with HTTP 200; the refusal lives only in the envelope's Status
    // 400, with a message.
    EXPECT_EQ(reply.http, 200) << c.path << " " << c.body;
    EXPECT_EQ(reply.status(), 400) << c.path << " " << c.body;
    EXPECT_FALSE(reply.message().empty()) << c.path;
  }
  // No refused call may have added or changed a record: still one model and one provider, as made
  // above.
  const json mine = models(alice);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["model_id"], model);
  ASSERT_EQ(providers(alice).size(), 1u);
  EXPECT_EQ(providers(alice)[0]["provider_name"], "openai 接口");
}

// What the AI call reads: a model by label with its provider's credentials opened with the
// service's own key, and whether an enabled embedding model exists.
TEST_F(ModelConfig, TheLookupsGiveTheModelWithItsProvidersCredentials) {
  add_provider(alice, "openai", "sk-live-key");
  const int64_t chat = add_model(alice, "GPT");
  // The box is built from the service's stored secrets with the "provider" derivation, so it opens
  // the credentials the service sealed.
  const models::SecretBox box(Secrets::load_or_create(service.data_dir()).derive("provider"));
  // The store on the engine the service keeps its records in.
  std::shared_ptr<void> database;
  std::unique_ptr<models::ModelStore> store;
  // An empty database setting means the service keeps its records in SQLite inside its data
  // folder; otherwise it is a PostgreSQL connection string.
  if (service.database().empty()) {
    std::shared_ptr<storage::Database> sqlite =
        storage::Database::open(service.data_dir() / "tessaro.db", 1);
    store = models::make_sqlite_model_store(*sqlite, box);
    database = sqlite;
  } else {
    std::shared_ptr<storage::postgres::Database> postgres =
        storage::postgres::Database::connect(service.database(), 1);
    store = models::make_postgres_model_store(*postgres, box);
    database = postgres;
  }
  const int64_t user = service.user_id_of(alice);

  // The lookup gives the model with its provider's credentials opened: key, secret and base URL as
  // sent, and IsContentArray 0 read as false.
  const auto found = store->find_enabled_by_label(user, "GPT");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->model.fields.value, "GPT-v");
  ASSERT_TRUE(found->provider.has_value());
  EXPECT_EQ(found->provider->key, "sk-live-key");
  EXPECT_EQ(found->provider->secret, "secret-openai");
  EXPECT_EQ(found->provider->baseurl, "https://api.example.com/v1");
  EXPECT_FALSE(found->provider->content_array);
  // Lookups are per user: Bob finds nothing under Alice's label.
  EXPECT_FALSE(store->find_enabled_by_label(service.user_id_of(bob), "GPT").has_value());

  // Only an enabled embedding model counts: none at first, true once added, false again once
  // disabled.
  EXPECT_FALSE(store->has_enabled_model_of_type(user, "embedding"));
  const int64_t embedding = add_model(alice, "向量", "embedding");
  EXPECT_TRUE(store->has_enabled_model_of_type(user, "embedding"));
  call("disable_model", {{"model_id", embedding}}, alice);
  EXPECT_FALSE(store->has_enabled_model_of_type(user, "embedding"));

  // A disabled model is hidden from find_enabled_by_label. find_by_label still returns it, with
  // valid false.
  call("disable_model", {{"model_id", chat}}, alice);
  EXPECT_FALSE(store->find_enabled_by_label(user, "GPT").has_value());
  ASSERT_TRUE(store->find_by_label(user, "GPT").has_value());
  EXPECT_FALSE(store->find_by_label(user, "GPT")->model.valid);
}

}  // namespace
}  // namespace tessaro::service::testing
