// The conversation paths over HTTP: creation, lists, messages, edits, and what one user can
// never do to another's conversations.
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

const std::string kChat = "/api/vip/lumo_chat/";

class Conversations : public ::testing::Test {
 protected:
  Reply call(const std::string& name, const json& body, const std::string& token) {
    return service.post(kChat + name, body, token);
  }
  // Returns 0 when the reply has no chat_id, so callers can catch it with ASSERT_GT. EXPECT is
  // used here because ASSERT cannot appear in a function that returns a value.
  int64_t add(const std::string& token, const std::string& title) {
    const Reply reply = call("add_chat",
                             {{"chat_title", title},
                              {"chat_content", json::array()},
                              {"is_open", 0},
                              {"is_favorite", 0}},
                             token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("chat_id", int64_t{0});
  }
  json history(const std::string& token) {
    return call("get_chat_history", json::object(), token).body["Chats"];
  }

  TestService service;
  std::string alice = service.sign_in("13900000001");
  std::string bob = service.sign_in("13900000002");
};

TEST_F(Conversations, ANewConversationIsListedWithItsSummaryMembers) {
  const int64_t id = add(alice, "第一个对话");
  ASSERT_GT(id, 0);
  const json chats = history(alice);
  ASSERT_EQ(chats.size(), 1u);
  const json& chat = chats[0];
  EXPECT_EQ(chat["chat_id"], id);
  EXPECT_EQ(chat["chat_title"], "第一个对话");
  // Without a model in the request, a new conversation gets this default model and type.
  EXPECT_EQ(chat["model_name"], "gpt-4o-mini");
  EXPECT_EQ(chat["model_type"], "openai");
  EXPECT_EQ(chat["is_favorite"], 0);
  EXPECT_TRUE(chat["created_time"].is_string());
  EXPECT_TRUE(chat["updated_time"].is_string());
  EXPECT_TRUE(history(bob).empty());
}

TEST_F(Conversations, HistoryListsNewestFirstAndFavouritesInTheOrderTheyWereMade) {
  const int64_t first = add(alice, "一");
  // Advancing the clock gives the two conversations different times, so the newest-first order is
  // well defined.
  service.advance(std::chrono::seconds(5));
  const int64_t second = add(alice, "二");
  const json chats = history(alice);
  ASSERT_EQ(chats.size(), 2u);
  EXPECT_EQ(chats[0]["chat_id"], second);
  EXPECT_EQ(chats[1]["chat_id"], first);

  // The second conversation is favourited first and the first conversation five seconds later, yet
  // the first, made earlier, leads the favourites list.
  ASSERT_EQ(
      call("set_favorite_by_chat_id", {{"chat_id", second}, {"is_favorite", 1}}, alice).status(),
      200);
  service.advance(std::chrono::seconds(5));
  ASSERT_EQ(
      call("set_favorite_by_chat_id", {{"chat_id", first}, {"is_favorite", 1}}, alice).status(),
      200);
  json favorites = call("get_favorite_chats", json::object(), alice).body["FavoriteChats"];
  ASSERT_EQ(favorites.size(), 2u);
  EXPECT_EQ(favorites[0]["chat_id"], first);
  EXPECT_EQ(favorites[0]["is_favorite"], 1);

  ASSERT_EQ(
      call("set_favorite_by_chat_id", {{"chat_id", first}, {"is_favorite", 0}}, alice).status(),
      200);
  favorites = call("get_favorite_chats", json::object(), alice).body["FavoriteChats"];
  ASSERT_EQ(favorites.size(), 1u);
  EXPECT_EQ(favorites[0]["chat_id"], second);
  // History stays newest-first, so the first conversation is still at index 1 and now shows 0.
  EXPECT_EQ(history(alice)[1]["is_favorite"], 0);
}

TEST_F(Conversations, MessagesComeBackAsRecordsWithTheConversationsModel) {
  const Reply created =
      call("add_chat",
           {{"chat_title", "带内容"},
            {"chat_content", json::array({{{"role", "user"}, {"message_html", "<p>你好</p>"}},
                                          {{"role", "assistant"},
                                           {"message_html", "<p>您好！</p>"},
                                           {"reasoning_content", "打招呼"}}})},
            {"is_open", 1},
            {"is_favorite", 0}},
           alice);
  ASSERT_EQ(created.status(), 200) << created.text;
  const int64_t id = created.body["chat_id"];
  ASSERT_EQ(call("update_chat_model",
                 {{"chat_id", id}, {"model_name", "深度求索"}, {"model_type", "deepseek"}}, alice)
                .status(),
            200);

  const Reply reply = call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice);
  ASSERT_EQ(reply.status(), 200) << reply.text;
  EXPECT_EQ(reply.body["model_name"], "深度求索");
  EXPECT_EQ(reply.body["model_type"], "deepseek");
  const json& records = reply.body["Result"];
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["role"], "user");
  EXPECT_EQ(records[0]["message_html"], "你好");  // a client's markup is not kept
  EXPECT_EQ(records[0]["message_idx"], 0);
  EXPECT_EQ(records[1]["message_idx"], 1);
  EXPECT_EQ(records[1]["reasoning_content"], "打招呼");
  // Messages start uncollapsed, and the reply leaves out any member named content.
  EXPECT_EQ(records[1]["is_collapse"], false);
  EXPECT_TRUE(records[1]["message_id"].is_number_integer());
  EXPECT_FALSE(records[1].contains("content"));

  const int64_t message = records[1]["message_id"];
  // Collapsing targets one message by its id, and the other message stays as it was.
  ASSERT_EQ(
      call("collapse_message", {{"message_id", message}, {"is_collapse", true}}, alice).status(),
      200);
  const json after = call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice).body["Result"];
  EXPECT_EQ(after[1]["is_collapse"], true);
  EXPECT_EQ(after[0]["is_collapse"], false);
}

// A page of the newest messages, or of those before a position, with the conversation's count;
// without paging members the reply is the whole conversation, as it always was.
TEST_F(Conversations, MessagesComeInPagesFromTheEndWhenAsked) {
  json content = json::array();
  for (int n = 0; n < 5; ++n) {
    content.push_back({{"role", n % 2 == 0 ? "user" : "assistant"},
                       {"message_html", "第 " + std::to_string(n) + " 条"}});
  }
  const Reply created =
      call("add_chat", {{"chat_title", "分页"}, {"chat_content", content}}, alice);
  ASSERT_EQ(created.status(), 200) << created.text;
  const int64_t id = created.body["chat_id"];

  const Reply whole = call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice);
  ASSERT_EQ(whole.status(), 200) << whole.text;
  EXPECT_EQ(whole.body["Result"].size(), 5u);
  // message_count appears only when the request has paging members.
  EXPECT_FALSE(whole.body.contains("message_count"));

  struct Case {
    json paging;
    std::vector<int64_t> positions;
  };
  // Positions count from the end. limit 2 gives {3,4}; limit 50, more than the 5 stored, gives all
  // of them; before_idx 3 with limit 2 gives {1,2}; before_idx 0 gives nothing; before_idx 99,
  // past the end, acts like the end; before_idx alone gives everything before it.
  const std::vector<Case> cases = {
      {{{"limit", 2}}, {3, 4}},
      {{{"limit", 50}}, {0, 1, 2, 3, 4}},
      {{{"limit", 2}, {"before_idx", 3}}, {1, 2}},
      {{{"limit", 10}, {"before_idx", 1}}, {0}},
      {{{"limit", 2}, {"before_idx", 0}}, {}},
      {{{"before_idx", 2}}, {0, 1}},
      {{{"limit", 1}, {"before_idx", 99}}, {4}},
  };
  for (const Case& c : cases) {
    json body = c.paging;
    body["chat_id"] = id;
    const Reply page = call("get_chat_messages_html_by_id", body, alice);
    ASSERT_EQ(page.status(), 200) << c.paging << page.text;
    EXPECT_EQ(page.body["message_count"], 5) << c.paging;
    EXPECT_EQ(page.body["chat_title"], "分页");
    std::vector<int64_t> positions;
    for (const json& record : page.body["Result"]) {
      positions.push_back(record["message_idx"]);
      // The same record as in the whole conversation.
      EXPECT_EQ(record, whole.body["Result"][record["message_idx"].get<size_t>()]);
    }
    EXPECT_EQ(positions, c.positions) << c.paging;
  }
  // Paging does not get round ownership: Bob asking for a page of Alice's conversation gets 404.
  EXPECT_EQ(call("get_chat_messages_html_by_id", {{"chat_id", id}, {"limit", 2}}, bob).status(),
            404);
}

TEST_F(Conversations, RenameAndDelete) {
  const int64_t id = add(alice, "旧标题");
  ASSERT_EQ(call("rename_chat", {{"chat_id", id}, {"chat_title", "新标题"}}, alice).status(), 200);
  EXPECT_EQ(history(alice)[0]["chat_title"], "新标题");
  ASSERT_EQ(call("delete_chat_history", {{"chat_id", id}}, alice).status(), 200);
  EXPECT_TRUE(history(alice).empty());
  EXPECT_EQ(call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice).status(), 404);
  // A second delete of the same id is a 404, not a repeated success.
  EXPECT_EQ(call("delete_chat_history", {{"chat_id", id}}, alice).status(), 404);
}

// Every path that names a conversation or message, aimed at another user's: the same refusal
// as for an id that does not exist, and nothing changes.
TEST_F(Conversations, AnotherUsersConversationIsRefusedLikeAnAbsentOne) {
  const Reply created =
      call("add_chat",
           {{"chat_title", "爱丽丝的"},
            {"chat_content", json::array({{{"role", "user"}, {"message_html", "秘密"}}})}},
           alice);
  const int64_t id = created.body["chat_id"];
  const int64_t message = call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice)
                              .body["Result"][0]["message_id"];
  // An id 1000 past Alice's conversation stands for one that does not exist in this fresh service.
  const int64_t absent = id + 1000;

  struct Case {
    const char* path;
    json body;
  };
  const std::vector<Case> cases = {
      {"get_chat_messages_html_by_id", {{"chat_id", id}}},
      {"rename_chat", {{"chat_id", id}, {"chat_title", "偷改"}}},
      {"update_chat_model", {{"chat_id", id}, {"model_name", "x"}, {"model_type", "y"}}},
      {"set_favorite_by_chat_id", {{"chat_id", id}, {"is_favorite", 1}}},
      {"collapse_message", {{"message_id", message}, {"is_collapse", true}}},
      {"delete_chat_history", {{"chat_id", id}}},
  };
  for (const Case& c : cases) {
    const Reply foreign = call(c.path, c.body, bob);
    json missing = c.body;
    if (missing.contains("chat_id")) missing["chat_id"] = absent;
    if (missing.contains("message_id")) missing["message_id"] = message + 1000;
    const Reply nowhere = call(c.path, missing, bob);
    // The refusal arrives in an HTTP 200 reply, with 404 as status().
    EXPECT_EQ(foreign.http, 200) << c.path;
    EXPECT_EQ(foreign.status(), 404) << c.path;
    // The same status and message as for a missing id, so Bob cannot tell that Alice's id exists.
    EXPECT_EQ(foreign.status(), nowhere.status()) << c.path;
    EXPECT_EQ(foreign.message(), nowhere.message()) << c.path;
    EXPECT_FALSE(foreign.message().empty()) << c.path;
  }
  // A user id in the body widens nothing.
  const int64_t alice_id = service.user_id_of(alice);
  // The user comes from the token alone: user id members in the body are ignored.
  EXPECT_TRUE(call("get_chat_history", {{"userid", alice_id}, {"user_id", alice_id}}, bob)
                  .body["Chats"]
                  .empty());

  // Nothing Bob tried changed anything: title, favourite flag, model and collapse state are all as
  // Alice left them.
  const json mine = history(alice);
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["chat_title"], "爱丽丝的");
  EXPECT_EQ(mine[0]["is_favorite"], 0);
  EXPECT_EQ(mine[0]["model_name"], "gpt-4o-mini");
  const json records =
      call("get_chat_messages_html_by_id", {{"chat_id", id}}, alice).body["Result"];
  EXPECT_EQ(records[0]["is_collapse"], false);
}

TEST_F(Conversations, BadInputIsRefusedWithStatus400AndChangesNothing) {
  const int64_t id = add(alice, "保持不变");
  struct Case {
    const char* path;
    json body;
  };
  // Missing members, wrong types, a blank or 201-character title, content that is not an array, a
  // system role, flags outside 0 and 1, numbers sent as strings, a zero, negative or fractional
  // limit or position. collapse_message with message id 1 gets 400, not 404, so input is checked
  // before any lookup.
  const std::vector<Case> cases = {
      {"add_chat", json::object()},
      {"add_chat", {{"chat_title", 5}}},
      {"add_chat", {{"chat_title", "   "}}},
      {"add_chat", {{"chat_title", std::string(201, 'a')}}},
      {"add_chat", {{"chat_title", "a"}, {"chat_content", "text"}}},
      {"add_chat", {{"chat_title", "a"}, {"chat_content", json::array({{{"role", "system"}}})}}},
      {"add_chat", {{"chat_title", "a"}, {"is_favorite", 2}}},
      {"get_chat_messages_html_by_id", json::object()},
      {"get_chat_messages_html_by_id", {{"chat_id", std::to_string(id)}}},
      {"get_chat_messages_html_by_id", {{"chat_id", id}, {"limit", 0}}},
      {"get_chat_messages_html_by_id", {{"chat_id", id}, {"limit", -3}}},
      {"get_chat_messages_html_by_id", {{"chat_id", id}, {"limit", "20"}}},
      {"get_chat_messages_html_by_id", {{"chat_id", id}, {"limit", 20}, {"before_idx", -1}}},
      {"get_chat_messages_html_by_id", {{"chat_id", id}, {"before_idx", 1.5}}},
      {"rename_chat", {{"chat_id", id}}},
      {"rename_chat", {{"chat_id", id}, {"chat_title", ""}}},
      {"update_chat_model", {{"chat_id", id}, {"model_name", "m"}}},
      {"update_chat_model", {{"chat_id", id}, {"model_name", ""}, {"model_type", "openai"}}},
      {"set_favorite_by_chat_id", {{"chat_id", id}}},
      {"set_favorite_by_chat_id", {{"chat_id", id}, {"is_favorite", "1"}}},
      {"collapse_message", {{"message_id", 1}}},
      {"collapse_message", {{"message_id", 1}, {"is_collapse", "true"}}},
      {"delete_chat_history", {{"chat_id", 1.5}}},
  };
  for (const Case& c : cases) {
    const Reply reply = call(c.path, c.body, alice);
    // Bad input also comes back as HTTP 200, with 400 as status().
    EXPECT_EQ(reply.http, 200) << c.path << " " << c.body;
    EXPECT_EQ(reply.status(), 400) << c.path << " " << c.body;
    EXPECT_FALSE(reply.message().empty()) << c.path;
  }
  const json chats = history(alice);
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0]["chat_title"], "保持不变");
  EXPECT_EQ(chats[0]["is_favorite"], 0);
  EXPECT_EQ(chats[0]["model_name"], "gpt-4o-mini");
}

TEST_F(Conversations, EveryPathNeedsAToken) {
  for (const char* path : {"add_chat", "get_chat_history", "get_favorite_chats",
                           "get_chat_messages_html_by_id", "delete_chat_history", "rename_chat",
                           "update_chat_model", "set_favorite_by_chat_id", "collapse_message"}) {
    // An empty body with no token gives 401, not 400, so the token is checked before the body is
    // validated.
    const Reply reply = call(path, json::object(), "");
    EXPECT_EQ(reply.status(), 401) << path;
  }
}

}  // namespace
}  // namespace tessaro::service::testing
