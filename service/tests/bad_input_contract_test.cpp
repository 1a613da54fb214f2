// Bad input on every path of the route table: nesting past the depth limit, members of the wrong
// type, NUL bytes and integers too large for their field answer Status 400 with a message that
// names what is wrong, never a 500, and the service keeps serving.
#include <functional>
#include <set>

#include "core/body_json.hpp"
#include "route_table.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

constexpr int kHostileDepth = 100000;  // about 200 KB of brackets

// One signed-in user with one item of each kind, so that every path has ids to work on.
struct Items {
  int64_t chat_id = 0;
  int64_t message_id = 0;
  int64_t view_id = 0;
  int64_t provider_id = 0;
  int64_t model_id = 0;
  std::string provider;  // the provider's identifier
};

Items make_items(TestService& service, const std::string& token, int serial) {
  Items items;
  const std::string tag = std::to_string(serial);
  items.provider = "p" + tag;
  const json chat = {
      {"chat_title", "c"},
      {"chat_content", {{{"role", "user"}, {"message_html", "hi"}, {"content", "hi"}}}}};
  items.chat_id = service.post("/api/vip/lumo_chat/add_chat", chat, token).body.value("chat_id", 0);
  const Reply messages = service.post("/api/vip/lumo_chat/get_chat_messages_html_by_id",
                                      {{"chat_id", items.chat_id}}, token);
  items.message_id = messages.body["Result"].at(0).value("message_id", int64_t{0});
  items.view_id = service.post("/api/vip/lumo_note/create_view", {{"name", "d"}}, token)
                      .body.value("view_id", int64_t{0});
  items.provider_id = service
                          .post("/api/vip/lumo_chat/create_provider",
                                {{"provider", "p" + tag},
                                 {"provider_name", "P"},
                                 {"key", "k"},
                                 {"baseurl", "https://vendor.invalid/v1"}},
                                token)
                          .body.value("provider_id", int64_t{0});
  items.model_id = service
                       .post("/api/vip/lumo_chat/create_model",
                             {{"model_label", "m" + tag},
                              {"model_value", "v"},
                              {"model_type", "openai"},
                              {"model_provider", "p" + tag}},
                             token)
                       .body.value("model_id", int64_t{0});
  EXPECT_TRUE(items.chat_id && items.message_id && items.view_id && items.provider_id &&
              items.model_id);
  return items;
}

// A body each path accepts (or refuses only for what is missing in the store, such as a
// configured chat model), with every member it reads, nested members included.
json valid_body(const std::string& path, TestService& service, const Items& ids, int serial) {
  const std::string tag = "x" + std::to_string(serial);
  // Each sign-in body is for a phone of its own, with a code that has not been used.
  const std::string phone = "1390000" + std::to_string(1000 + serial);
  if (path == "/api/vip/send_login_sms") {
    return {{"tel", phone}, {"validate_info", service.solved_captcha()}};
  }
  if (path == "/api/vip/login") {
    service.post("/api/vip/send_login_sms",
                 {{"tel", phone}, {"validate_info", service.solved_captcha()}});
    return {{"tel", phone}, {"code", service.codes().last(phone).value_or("")}, {"deviceid", "d"}};
  }
  const json user_parts = {
      {{"type", "text"}, {"text", "hi"}},
      {{"type", "image_url"}, {"image_url", {{"url", "https://images.invalid/a.png"}}}},
      {{"type", "file"}, {"file", {{"file_data", "data:image/png;base64,AAAA"}}}}};
  const std::map<std::string, json> bodies = {
      {"/api/health", json::object()},
      {"/api/vip/captcha/challenge", json::object()},
      {"/api/vip/user_profile", json::object()},
      {"/api/vip/logout", json::object()},
      {"/api/vip/update_nickname", {{"newNickname", "n"}}},
      {"/api/vip/update_email", {{"newEmail", "a@example.com"}}},
      {"/api/vip/update_avatar", {{"newAvatar", ""}}},
      {"/api/vip/lumo_chat/add_chat",
       {{"chat_title", "t"},
        {"is_open", 1},
        {"is_favorite", 0},
        {"chat_content",
         {{{"role", "user"},
           {"message_html", "hi"},
           {"content", {{{"type", "text"}, {"text", "hi"}}}},
           {"reasoning_content", ""}}}}}},
      {"/api/vip/lumo_chat/get_chat_history", json::object()},
      {"/api/vip/lumo_chat/get_favorite_chats", json::object()},
      {"/api/vip/lumo_chat/get_chat_messages_html_by_id", {{"chat_id", ids.chat_id}}},
      {"/api/vip/lumo_chat/delete_chat_history", {{"chat_id", ids.chat_id}}},
      {"/api/vip/lumo_chat/rename_chat", {{"chat_id", ids.chat_id}, {"chat_title", "t"}}},
      {"/api/vip/lumo_chat/update_chat_model",
       {{"chat_id", ids.chat_id}, {"model_name", "m"}, {"model_type", "openai"}}},
      {"/api/vip/lumo_chat/set_favorite_by_chat_id",
       {{"chat_id", ids.chat_id}, {"is_favorite", 1}}},
      {"/api/vip/lumo_chat/collapse_message",
       {{"message_id", ids.message_id}, {"is_collapse", true}}},
      {"/api/vip/lumo_chat/get_model_list", json::object()},
      {"/api/vip/lumo_chat/create_model",
       {{"model_label", tag},
        {"model_value", "v"},
        {"model_type", "openai"},
        {"model_provider", ids.provider}}},
      {"/api/vip/lumo_chat/update_model",
       {{"model_id", ids.model_id},
        {"model_label", tag},
        {"model_value", "v"},
        {"model_type", "openai"},
        {"model_provider", ids.provider}}},
      {"/api/vip/lumo_chat/delete_model", {{"model_id", ids.model_id}}},
      {"/api/vip/lumo_chat/enable_model", {{"model_id", ids.model_id}}},
      {"/api/vip/lumo_chat/disable_model", {{"model_id", ids.model_id}}},
      {"/api/vip/lumo_chat/get_model_type_list", json::object()},
      {"/api/vip/lumo_chat/create_model_type",
       {{"type_name", tag},
        {"type_value", tag},
        {"description", "d"},
        {"model_icon", ""},
        {"default_provider", "p"}}},
      {"/api/vip/lumo_chat/get_provider_list", json::object()},
      {"/api/vip/lumo_chat/create_provider",
       {{"provider", tag},
        {"provider_name", "P"},
        {"key", "k"},
        {"secret", "s"},
        {"baseurl", "https://vendor.invalid/v1"},
        {"organization", "o"},
        {"project", "j"},
        {"IsContentArray", 1},
        {"provider_icon", ""}}},
      {"/api/vip/lumo_chat/update_provider",
       {{"provider_id", ids.provider_id}, {"provider_name", "P2"}, {"key", "k2"}}},
      {"/api/vip/lumo_chat/delete_provider", {{"provider_id", ids.provider_id}}},
      {"/api/vip/lumo_note/create_view",
       {{"name", "n"}, {"layout", "default"}, {"parent_view_id", ids.view_id}}},
      {"/api/vip/lumo_note/get_private_views", {{"workspaceId", 1}}},
      {"/api/vip/lumo_note/get_favorites", {{"workspaceId", 1}}},
      {"/api/vip/lumo_note/open_view", {{"view_id", ids.view_id}}},
      {"/api/vip/lumo_note/delete_view", {{"view_id", ids.view_id}}},
      {"/api/vip/lumo_note/rename_view", {{"view_id", ids.view_id}, {"name", "n"}}},
      {"/api/vip/lumo_note/set_favorite", {{"view_id", ids.view_id}, {"status", 1}}},
      {"/api/vip/lumo_note/update_document_content",
       {{"view_id", ids.view_id},
        {"view_content", {{{"type", "p"}, {"children", {{{"text", "x"}}}}}}}}},
      {"/api/vip/ai/chats",
       {{"model", "no-such-model"},
        {"chat_id", ids.chat_id},
        {"stream", false},
        {"messages", {{{"role", "user"}, {"content", user_parts}}}}}},
      {"/api/vip/ai/query", {{"keyword", "hi"}}},
      {"/api/ai/copilot", {{"prompt", "p"}, {"system", "s"}}},
      {"/api/vip/lumo_chat/check_provider",
       {{"provider_id", ids.provider_id},
        {"baseurl", "https://vendor.invalid/v1"},
        {"key", "k"},
        {"organization", "o"},
        {"project", "p"}}},
      {"/api/vip/lumo_chat/detect_local_providers", json::object()},
  };
  const auto found = bodies.find(path);
  if (found == bodies.end()) {
    ADD_FAILURE() << "no valid body for " << path << ": add one to this table";
    return json::object();
  }
  return found->second;
}

// Members judged by a rule of their own rather than by their type.
struct OwnRule {
  const char* prefix;  // the member and everything under it
  int status;          // 0: any type is taken (the value is kept as it was sent)
  const char* naming;
};
const OwnRule kOwnRules[] = {
    // A stored message's own context, handed on to the model as it is.
    {"/chat_content/0/content", 0, ""},
    // Document blocks are kept byte for byte; only the outer array or text is checked.
    {"/view_content/", 0, ""},
    // A captcha result that is not one answers as every failed captcha does on the sign-in page.
    {"/validate_info", 403, "人机验证"},
};

const OwnRule* own_rule(const json::json_pointer& at) {
  const std::string text = at.to_string();
  for (const OwnRule& rule : kOwnRules) {
    if (text.rfind(rule.prefix, 0) == 0) return &rule;
  }
  return nullptr;
}

// Free text a user wrote or a message's own rendering: kept with whatever characters it holds.
// Names, keys, addresses and search words never carry a NUL.
const std::set<std::string> kFreeText = {
    "/chat_content/0/message_html",
    "/chat_content/0/reasoning_content",
    "/messages/0/content/0/text",
};

// Switches may be sent as 1/0 or as true/false.
const std::set<std::string> kSwitches = {"is_open", "is_favorite", "IsContentArray", "status"};

struct Mutation {
  std::string what;
  json value;
};

// Values of the wrong type for a member whose valid value is `valid`.
std::vector<Mutation> wrong_values(const json& valid, const json::json_pointer& at,
                                   const std::string& member) {
  std::vector<Mutation> out;
  const auto add = [&](const char* what, json value) { out.push_back({what, std::move(value)}); };
  if (valid.is_string()) {
    add("a number", 7);
    add("a boolean", true);
    add("an array", json::array({"x"}));
    add("an object", json{{"x", 1}});
    if (!kFreeText.count(at.to_string())) {
      add("a NUL inside", valid.get<std::string>() + std::string("\0x", 2));
    }
  } else if (valid.is_number_integer()) {
    add("a text", "1");
    add("a fraction", 1.5);
    if (!kSwitches.count(member)) add("a boolean", true);
    add("an array", json::array({1}));
    add("too large for 64 bits", json(uint64_t{18446744073709551615u}));
    add("one past the largest id", json(uint64_t{9223372036854775808u}));
  } else if (valid.is_boolean()) {
    add("a text", "true");
    add("a number", 7);
    add("an object", json::object());
  } else if (valid.is_array()) {
    add("a number", 7);
    add("an object", json{{"x", 1}});
  } else if (valid.is_object()) {
    add("a number", 7);
    add("a text", "x");
    add("an array", json::array());
  }
  return out;
}

// Every member of `body`, nested ones included, as JSON pointers.
void members(const json& value, const json::json_pointer& at,
             std::vector<json::json_pointer>& out) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      out.push_back(at / key);
      members(member, at / key, out);
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) members(value[i], at / i, out);
  }
}

// The nearest member name in a pointer ("/messages/1/content/0/type" names "type").
std::string member_name(const json::json_pointer& at) {
  std::string name;
  for (json::json_pointer p = at; !p.empty(); p = p.parent_pointer()) {
    name = p.back();
    if (name.find_first_not_of("0123456789") != std::string::npos) return name;
  }
  return name;
}

// `body` as text with the member at `at` replaced by `depth` nested arrays, written by hand:
// a JSON value that deep cannot be copied safely.
std::string with_deep_member(json body, const json::json_pointer& at, int depth) {
  const std::string marker = "\u0001deep\u0001";
  body[at] = marker;
  std::string text = body.dump();
  const std::string written = json(marker).dump();
  text.replace(text.find(written), written.size(),
               std::string(depth, '[') + std::string(depth, ']'));
  return text;
}

// Sign-in and the editor's suggestion answer failures with the HTTP status as well.
bool judged_by_http_status(const std::string& path) {
  return path == "/api/vip/login" || path == "/api/vip/send_login_sms" || path == "/api/ai/copilot";
}

void expect_refused(const Reply& reply, const std::string& path, const std::string& naming) {
  EXPECT_EQ(reply.http, judged_by_http_status(path) ? 400 : 200) << reply.text;
  EXPECT_EQ(reply.status(), 400) << reply.text;
  EXPECT_NE(reply.message().find(naming), std::string::npos)
      << "the message should name " << naming << ": " << reply.message();
}

TEST(BadInput, EveryPathRefusesHostileBodiesWithStatus400) {
  TestService service;
  const std::string token = service.sign_in("13700000031");
  const std::vector<std::string> paths = route_table();
  ASSERT_FALSE(paths.empty());
  int serial = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const Items ids = make_items(service, token, ++serial);
    const json valid = valid_body(path, service, ids, serial);
    std::vector<json::json_pointer> pointers;
    members(valid, json::json_pointer(), pointers);

    // Deep nesting, in a member of its own and in place of each member.
    expect_refused(
        service.post_raw(path, with_deep_member(valid, json::json_pointer("/deep"), kHostileDepth),
                         token),
        path, "嵌套");
    for (const auto& at : pointers) {
      SCOPED_TRACE("deep " + at.to_string());
      expect_refused(service.post_raw(path, with_deep_member(valid, at, kHostileDepth), token),
                     path, "嵌套");
    }
    // A raw NUL byte is not JSON at all.
    std::string raw = valid.dump();
    raw.insert(raw.size() - 1, std::string(1, '\0'));
    expect_refused(service.post_raw(path, raw, token), path, "JSON");

    for (const auto& at : pointers) {
      const OwnRule* rule = own_rule(at);
      if (rule != nullptr && rule->status == 0) continue;
      const std::string name = member_name(at);
      for (const Mutation& mutation : wrong_values(valid[at], at, name)) {
        SCOPED_TRACE(at.to_string() + " as " + mutation.what);
        json body = valid;
        body[at] = mutation.value;
        const Reply reply = service.post(path, body, token);
        if (rule == nullptr) {
          expect_refused(reply, path, name);
        } else {
          EXPECT_EQ(reply.status(), rule->status) << reply.text;
          EXPECT_NE(reply.message().find(rule->naming), std::string::npos) << reply.text;
        }
      }
    }
    // The valid body itself is not refused: the refusals above came from what was changed.
    // (Signing out last would end the session the other paths use.)
    if (path != "/api/vip/logout") {
      const Reply accepted = service.post(path, valid_body(path, service, ids, serial), token);
      EXPECT_NE(accepted.status(), 400) << accepted.text;
      EXPECT_NE(accepted.status(), 500) << accepted.text;
    }
    ASSERT_EQ(service.post_raw("/api/health", "{}").status(), 200) << "still serving";
  }
}

TEST(BadInput, NestingIsCountedUpToTheLimitExactly) {
  const auto nested = [](int depth) {
    return "{\"a\":" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  struct Case {
    const char* name;
    std::string body;
    bool accepted;
  } cases[] = {
      {"at the limit", nested(kMaxBodyDepth), true},
      {"one past the limit", nested(kMaxBodyDepth + 1), false},
      {"objects past the limit",
       [] {
         std::string text;
         for (int i = 0; i < kMaxBodyDepth + 1; ++i) text += "{\"a\":";
         return text + "1" + std::string(kMaxBodyDepth + 1, '}');
       }(),
       false},
      {"brackets inside a text are not nesting", "{\"a\":\"" + std::string(100000, '[') + "\"}",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_body(c.body);
    EXPECT_EQ(std::holds_alternative<Body>(parsed), c.accepted);
    if (!c.accepted) EXPECT_NE(std::get<std::string>(parsed).find("嵌套"), std::string::npos);
  }
}

}  // namespace
}  // namespace tessaro::service::testing
