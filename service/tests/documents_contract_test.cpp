// The document paths over HTTP: content stored and returned byte for byte, lists, edits, and
// what one user can never do to another's documents.
#include <future>
#include <set>
#include <thread>

#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

// Exercises the note endpoints over HTTP through TestService: creating, listing, opening, saving,
// favouriting, renaming and deleting documents. The Documents fixture signs in two users and wraps
// posts to the kNote paths, and save_raw builds the request body by joining strings so content
// reaches the service exactly as written, which lets tests compare the tail of the raw reply text
// byte for byte. Replies carry an HTTP code in http and a separate status read through status(),
// and refusals are checked on the latter while http stays 200. The last test runs without the
// fixture and hooks the service clock to hold one save while another completes.
const std::string kNote = "/api/vip/lumo_note/";

class Documents : public ::testing::Test {
 protected:
  // Posts to kNote plus the endpoint name, with the given user's token.
  Reply call(const std::string& name, const json& body, const std::string& token) {
    return service.post(kNote + name, body, token);
  }
  int64_t create(const std::string& token, const std::string& name) {
    const Reply reply =
        call("create_view", {{"name", name}, {"layout", "default"}, {"parent_view_id", 1}}, token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("view_id", int64_t{0});
  }
  json views(const std::string& path, const std::string& token) {
    // The list endpoints take a workspaceId; only the Views member of the reply body is returned.
    return call(path, {{"workspaceId", 1}}, token).body["Views"];
  }
  Reply save_raw(const std::string& token, int64_t id, const std::string& content) {
    return service.post_raw(
        kNote + "update_document_content",
        "{\"view_id\":" + std::to_string(id) + ",\"view_content\":" + content + "}", token);
  }

  TestService service;
  std::string alice = service.sign_in("13600000001");
  std::string bob = service.sign_in("13600000002");
};

TEST_F(Documents, ANewDocumentIsListedAndOpensWithoutContent) {
  const int64_t id = create(alice, "新页面");
  ASSERT_GT(id, 0);
  const json list = views("get_private_views", alice);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["view_id"], id);
  EXPECT_EQ(list[0]["name"], "新页面");
  // is_favorite is the number 0 or 1, not a boolean.
  EXPECT_EQ(list[0]["is_favorite"], 0);
  EXPECT_TRUE(views("get_private_views", bob).empty());
  // Listing workspace 2 shows none of alice's documents from workspace 1.
  EXPECT_TRUE(call("get_private_views", {{"workspaceId", 2}}, alice).body["Views"].empty());

  const Reply opened = call("open_view", {{"view_id", id}}, alice);
  ASSERT_EQ(opened.http, 200);
  ASSERT_EQ(opened.status(), 200) << opened.text;
  EXPECT_EQ(opened.body["Document"]["name"], "新页面");
  // A document that was never saved opens with a null view_content.
  EXPECT_TRUE(opened.body["Document"]["view_content"].is_null());
}

TEST_F(Documents, ContentComesBackExactlyAsSaved) {
  const int64_t id = create(alice, "精确");
  const std::vector<std::string> contents = {
      // member order, number forms, escapes, unicode, nesting and white space all kept
      R"([{"type":"p","id":"a1b2c","children":[{"text":"中文 😀 \u4e2d \"引号\" \\ /","bold":true}],"z":1.50,"a":1e3,"m":-0,"big":12345678901234567890123,"pi":3.141592653589793238462643}])",
      R"([ {"type":"table","colSizes":[0, 120.25],"children":[{"type":"tr","children":[{"type":"td","borders":{"top":{"size":0}},"children":[{"type":"p","children":[{"text":""}]}]}]}]} ])",
      R"("<p>一段 HTML</p>")",
      R"([])",
  };
  // Each content overwrites the one before, so every open checks the latest save.
  for (const std::string& content : contents) {
    const Reply saved = save_raw(alice, id, content);
    ASSERT_EQ(saved.status(), 200) << saved.text;
    const Reply opened = call("open_view", {{"view_id", id}}, alice);
    ASSERT_EQ(opened.status(), 200) << opened.text;
    // view_content is the last member of Document and Document is the last member of the reply, so
    // the reply text ends with the content exactly as sent followed by two closing braces.
    const std::string tail = "\"view_content\":" + content + "}}";
    ASSERT_GE(opened.text.size(), tail.size());
    EXPECT_EQ(opened.text.substr(opened.text.size() - tail.size()), tail);
    // Parsed, the returned content also equals the JSON value that was sent.
    EXPECT_EQ(opened.body["Document"]["view_content"], json::parse(content));
    EXPECT_EQ(opened.body["Document"]["name"], "精确");
  }
}

// Save bodies as clients may write them, where finding the content's text while the body is
// checked must agree with reading the body whole: what is stored, or the exact refusal.
TEST_F(Documents, TheSavedContentIsTheLastContentMemberWhereverAndHoweverItIsWritten) {
  const int64_t id = create(alice, "正文");
  // kept is saved before every case, so a refused case can be checked to have left it in place.
  const std::string kept = R"(["保存前"])";
  constexpr const char* kMissing = "缺少文档内容（view_content）";
  constexpr const char* kNotArray = "文档内容（view_content）必须是 JSON 数组";
  constexpr const char* kBadJson = "请求内容不是有效的 JSON";
  struct Case {
    const char* name;
    std::string body;    // $ID stands for the document's id
    std::string stored;  // the content stored, or empty when refused with `message`
    std::string message = {};
  };
  // An array or a string is stored; a null or absent last content gives kMissing, any other value
  // gives kNotArray, and broken JSON anywhere in the body gives kBadJson.
  const std::vector<Case> cases = {
      {"escapes that look like the end of the content",
       R"({"view_id":$ID,"view_content":["a\"]}\\","\u005d\"",{"k\"":"}\\\\"}]})",
       R"(["a\"]}\\","\u005d\"",{"k\"":"}\\\\"}])"},
      {"nested arrays", R"({"view_id":$ID,"view_content":[[[1,[2,[]]],[]],{"a":[[{}]]}]})",
       R"([[[1,[2,[]]],[]],{"a":[[{}]]}])"},
      {"content before the id", R"({"view_content":[1,"x"],"view_id":$ID})", R"([1,"x"])"},
      {"members after the content", R"({"view_id":$ID,"view_content":[2],"extra":{"a":[3]}})",
       "[2]"},
      {"a repeated content: the last", R"({"view_id":$ID,"view_content":[1],"view_content":[2]})",
       "[2]"},
      {"a repeated content, the last null",
       R"({"view_id":$ID,"view_content":[1],"view_content":null})", "", kMissing},
      {"a repeated content, the last a number",
       R"({"view_id":$ID,"view_content":[1],"view_content":7})", "", kNotArray},
      {"a repeated id: the last", R"({"view_id":"x","view_content":[3],"view_id":$ID})", "[3]"},
      {"white space everywhere",
       "\r\n { \"view_id\" :\t$ID ,\n  \"view_content\" :\n [ 1 ,\t{ \"a\" : [ ] } ] \n } \n",
       "[ 1 ,\t{ \"a\" : [ ] } ]"},
      {"an escaped member name", R"({"view_id":$ID,"view\u005fcontent":[4]})", "[4]"},
      {"a byte order mark", "\xEF\xBB\xBF{\"view_id\":$ID,\"view_content\":[5]}", "[5]"},
      {"a text content", R"({"view_id":$ID,"view_content":"<p>\"一段\"</p>"})",
       R"("<p>\"一段\"</p>")"},
      {"a nested member of that name is not the content",
       R"({"view_id":$ID,"x":{"view_content":[6]}})", "", kMissing},
      {"no content", R"({"view_id":$ID})", "", kMissing},
      {"a null content", R"({"view_id":$ID,"view_content":null})", "", kMissing},
      {"an object content", R"({"view_id":$ID,"view_content":{"a":[1]}})", "", kNotArray},
      {"a number content", R"({"view_id":$ID,"view_content":-1.5e3})", "", kNotArray},
      {"a true content", R"({"view_id":$ID,"view_content":true})", "", kNotArray},
      {"a fault inside the content", R"({"view_id":$ID,"view_content":[1,]})", "", kBadJson},
      {"a fault after the content", R"({"view_id":$ID,"view_content":[1],})", "", kBadJson},
      {"an unclosed content", R"({"view_id":$ID,"view_content":[1)", "", kBadJson},
      {"an id that is text", R"({"view_id":"1","view_content":[1]})", "",
       "文档编号（view_id）必须是整数"},
      {"an empty body", "", "", "缺少文档编号（view_id）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(save_raw(alice, id, kept).status(), 200);
    std::string body = c.body;
    // Only the first $ID is replaced, and no case holds more than one.
    if (const size_t at = body.find("$ID"); at != std::string::npos) {
      body.replace(at, 3, std::to_string(id));
    }
    const Reply saved = service.post_raw(kNote + "update_document_content", body, alice);
    // Even a refusal is answered with HTTP 200; the refusal shows in status() and message().
    EXPECT_EQ(saved.http, 200);
    if (c.stored.empty()) {
      EXPECT_EQ(saved.status(), 400) << saved.text;
      EXPECT_EQ(saved.message(), c.message);
    } else {
      EXPECT_EQ(saved.status(), 200) << saved.text;
    }
    const Reply opened = call("open_view", {{"view_id", id}}, alice);
    ASSERT_EQ(opened.status(), 200) << opened.text;
    // For a refused case the reply must still end with kept, the content saved before it.
    const std::string tail = "\"view_content\":" + (c.stored.empty() ? kept : c.stored) + "}}";
    ASSERT_GE(opened.text.size(), tail.size());
    EXPECT_EQ(opened.text.substr(opened.text.size() - tail.size()), tail);
  }
}

TEST_F(Documents, FavouritesRenameAndDelete) {
  const int64_t first = create(alice, "一");
  // advance moves the service's clock on two seconds, so the second document is newer and is
  // listed first.
  service.advance(std::chrono::seconds(2));
  const int64_t second = create(alice, "二");
  json list = views("get_private_views", alice);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["view_id"], second);

  // Favourites are ordered by when they were marked: second first, then first two seconds later,
  // so first leads the list.
  ASSERT_EQ(call("set_favorite", {{"view_id", second}, {"status", 1}}, alice).status(), 200);
  service.advance(std::chrono::seconds(2));
  ASSERT_EQ(call("set_favorite", {{"view_id", first}, {"status", 1}}, alice).status(), 200);
  json favorites = views("get_favorites", alice);
  ASSERT_EQ(favorites.size(), 2u);
  EXPECT_EQ(favorites[0]["view_id"], first);
  EXPECT_EQ(favorites[0]["is_favorite"], 1);
  // A status of 0 unmarks the document.
  ASSERT_EQ(call("set_favorite", {{"view_id", first}, {"status", 0}}, alice).status(), 200);
  favorites = views("get_favorites", alice);
  ASSERT_EQ(favorites.size(), 1u);
  EXPECT_EQ(favorites[0]["view_id"], second);

  ASSERT_EQ(call("rename_view", {{"view_id", second}, {"name", "改名"}}, alice).status(), 200);
  EXPECT_EQ(call("open_view", {{"view_id", second}}, alice).body["Document"]["name"], "改名");
  // After deletion, open answers 404 and the document leaves both the favourites and the private
  // list, which keeps one.
  ASSERT_EQ(call("delete_view", {{"view_id", second}}, alice).status(), 200);
  EXPECT_EQ(call("open_view", {{"view_id", second}}, alice).status(), 404);
  EXPECT_TRUE(views("get_favorites", alice).empty());
  ASSERT_EQ(views("get_private_views", alice).size(), 1u);
}

TEST_F(Documents, AnotherUsersDocumentIsRefusedLikeAnAbsentOneAndStaysUnchanged) {
  const int64_t id = create(alice, "爱丽丝的笔记");
  ASSERT_EQ(save_raw(alice, id, R"([{"type":"p","children":[{"text":"秘密"}]}])").status(), 200);
  struct Case {
    const char* path;
    json body;
  };
  const std::vector<Case> cases = {
      {"open_view", {{"view_id", id}}},
      {"rename_view", {{"view_id", id}, {"name", "偷改"}}},
      {"set_favorite", {{"view_id", id}, {"status", 1}}},
      {"update_document_content", {{"view_id", id}, {"view_content", json::array()}}},
      {"delete_view", {{"view_id", id}}},
  };
  // bob tries each endpoint on alice's id and on an id 1000 higher; both must be answered alike,
  // 404 with the same message, so a foreign id cannot be told from an absent one.
  for (const Case& c : cases) {
    const Reply foreign = call(c.path, c.body, bob);
    json absent = c.body;
    absent["view_id"] = id + 1000;
    const Reply nowhere = call(c.path, absent, bob);
    EXPECT_EQ(foreign.http, 200) << c.path;
    EXPECT_EQ(foreign.status(), 404) << c.path;
    EXPECT_EQ(foreign.status(), nowhere.status()) << c.path;
    EXPECT_EQ(foreign.message(), nowhere.message()) << c.path;
  }
  const int64_t alice_id = service.user_id_of(alice);
  // A userid member naming alice does not make bob's list show her documents.
  EXPECT_TRUE(call("get_private_views", {{"workspaceId", 1}, {"userid", alice_id}}, bob)
                  .body["Views"]
                  .empty());
  // alice's name, content and favourite flag are all as before.
  const Reply opened = call("open_view", {{"view_id", id}}, alice);
  EXPECT_EQ(opened.body["Document"]["name"], "爱丽丝的笔记");
  EXPECT_EQ(opened.body["Document"]["view_content"][0]["children"][0]["text"], "秘密");
  EXPECT_EQ(views("get_private_views", alice)[0]["is_favorite"], 0);
}

TEST_F(Documents, BadInputIsRefusedWithStatus400AndChangesNothing) {
  const int64_t id = create(alice, "原名");
  ASSERT_EQ(save_raw(alice, id, "[1]").status(), 200);
  struct Case {
    const char* path;
    json body;
  };
  // Wrong types (a string for a number, 1.5 for an integer, true for an id), empty or blank names,
  // missing members and a status of 2 are each refused with 400.
  const std::vector<Case> cases = {
      {"create_view", json::object()},
      {"create_view", {{"name", ""}}},
      {"create_view", {{"name", "a"}, {"parent_view_id", "1"}}},
      {"get_private_views", {{"workspaceId", "1"}}},
      {"get_favorites", {{"workspaceId", 1.5}}},
      {"open_view", json::object()},
      {"open_view", {{"view_id", std::to_string(id)}}},
      {"rename_view", {{"view_id", id}, {"name", "  "}}},
      {"rename_view", {{"view_id", id}}},
      {"set_favorite", {{"view_id", id}}},
      {"set_favorite", {{"view_id", id}, {"status", 2}}},
      {"update_document_content", {{"view_id", id}}},
      {"update_document_content", {{"view_id", id}, {"view_content", nullptr}}},
      {"update_document_content", {{"view_id", id}, {"view_content", 5}}},
      {"update_document_content", {{"view_id", id}, {"view_content", {{"type", "p"}}}}},
      {"delete_view", {{"view_id", true}}},
  };
  for (const Case& c : cases) {
    const Reply reply = call(c.path, c.body, alice);
    EXPECT_EQ(reply.http, 200) << c.path << " " << c.body;
    EXPECT_EQ(reply.status(), 400) << c.path << " " << c.body;
    EXPECT_FALSE(reply.message().empty()) << c.path;
  }
  // After every refusal the one document keeps its name, its favourite flag and its content [1].
  const json list = views("get_private_views", alice);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "原名");
  EXPECT_EQ(list[0]["is_favorite"], 0);
  EXPECT_EQ(call("open_view", {{"view_id", id}}, alice).body["Document"]["view_content"],
            json::array({1}));
}

TEST_F(Documents, ConversationAndDocumentIdsNeverMeet) {
  std::set<int64_t> seen;
  for (int round = 0; round < 5; ++round) {
    for (const std::string* token : {&alice, &bob}) {
      // Both users create chats and documents in turn, and each id must be new across both kinds.
      const Reply chat =
          service.post("/api/vip/lumo_chat/add_chat",
                       {{"chat_title", "对话"}, {"chat_content", json::array()}}, *token);
      ASSERT_EQ(chat.status(), 200) << chat.text;
      EXPECT_TRUE(seen.insert(chat.body["chat_id"].get<int64_t>()).second);
      EXPECT_TRUE(seen.insert(create(*token, "页面")).second);
    }
  }
  // Deleting the newest of each does not make its id come round again.
  const int64_t newest = *seen.rbegin();
  // The largest id is bob's last document, since he made the last one and the delete must succeed
  // as him.
  ASSERT_EQ(call("delete_view", {{"view_id", newest}}, bob).status(), 200);
  // The document made next must not reuse the deleted id.
  EXPECT_TRUE(seen.insert(create(bob, "再建")).second);
}

TEST_F(Documents, ADocumentOverTheBodyLimitIsRefusedInChineseAndTheStoredOneStays) {
  const int64_t id = create(alice, "大文档");
  const std::string kept = R"([{"type":"p","children":[{"text":"原来的内容"}]}])";
  ASSERT_EQ(save_raw(alice, id, kept).status(), 200);
  // The fixture's limit is 1 MB. Just over it, and half as much again (still answered: the
  // service reads and drops a body up to twice its limit so that the page sees the message).
  for (const size_t size : {size_t{1024 * 1024}, size_t{1536 * 1024}}) {
    // A quoted data URL keeps the content valid JSON, so only its size is wrong.
    const std::string image = "\"data:image/png;base64," + std::string(size, 'A') + "\"";
    const std::string content =
        R"([{"type":"img","url":)" + image + R"(,"children":[{"text":""}]}])";
    const Reply refused = save_raw(alice, id, content);
    EXPECT_EQ(refused.http, 200) << size;
    EXPECT_EQ(refused.status(), 400) << size;
    // The message holds 请求内容过大 and the limit written as 1 MB.
    EXPECT_NE(refused.message().find("请求内容过大"), std::string::npos) << refused.message();
    EXPECT_NE(refused.message().find("1 MB"), std::string::npos) << refused.message();
  }
  const Reply opened = call("open_view", {{"view_id", id}}, alice);
  ASSERT_EQ(opened.status(), 200) << opened.text;
  const std::string tail = "\"view_content\":" + kept + "}}";
  // The earlier content is still there byte for byte.
  EXPECT_EQ(opened.text.substr(opened.text.size() - tail.size()), tail);
  // A document just under the limit is still taken.
  const std::string fits = "[\"" + std::string(1000 * 1000, 'x') + "\"]";
  EXPECT_EQ(save_raw(alice, id, fits).status(), 200);
}

// Saves of one document that overlap in the service: the first to arrive is held after its
// arrival was stamped, the second arrives, is stored and answered, then the first goes on.
TEST(DocumentSaves, OverlappingSavesEndWithTheLastOneReceived) {
  // Arms the hook for one clock read: exchange clears the flag, so only the first save after
  // arming is held.
  std::atomic<bool> hold_next{false};
  std::promise<void> held;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TestService::Options options;
  // Runs after the service stamps a save's arrival; when armed it signals held and then blocks
  // until release is set.
  options.after_clock_read = [&] {
    if (hold_next.exchange(false)) {
      held.set_value();
      released.wait();
    }
  };
  TestService service(options);
  const std::string token = service.sign_in("13600000009");
  const Reply created =
      service.post(kNote + "create_view",
                   {{"name", "同时保存"}, {"layout", "default"}, {"parent_view_id", 1}}, token);
  const int64_t id = created.body.value("view_id", int64_t{0});
  ASSERT_GT(id, 0) << created.text;
  const auto save = [&](const std::string& text) {
    return service.post(
        kNote + "update_document_content",
        {{"view_id", id},
         {"view_content", json::array({{{"type", "p"}, {"children", {{{"text", text}}}}}})}},
        token);
  };

  hold_next = true;
  auto first = std::async(std::launch::async, [&] { return save("先到的保存"); });
  // The first save must reach the hook within ten seconds.
  ASSERT_EQ(held.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Moving the clock on one second gives the second save a later arrival stamp.
  service.advance(std::chrono::seconds(1));
  const Reply second = save("后到的保存");
  EXPECT_EQ(second.status(), 200) << second.text;
  // Lets the first save go on, now finishing after the second was stored.
  release.set_value();
  const Reply late = first.get();
  // The earlier save is answered as saved: the document holds what its sender sent after it.
  EXPECT_EQ(late.status(), 200) << late.text;

  const Reply opened = service.post(kNote + "open_view", {{"view_id", id}}, token);
  // The stored text is the later arrival's, even though that save finished first.
  EXPECT_EQ(opened.body["Document"]["view_content"][0]["children"][0]["text"], "后到的保存");

  // A clock set back by minutes is not mistaken for an overlap: the newer save still counts.
  service.advance(std::chrono::seconds(-300));
  // It is still stored, and open returns its text.
  EXPECT_EQ(save("时钟回拨之后").status(), 200);
  EXPECT_EQ(service.post(kNote + "open_view", {{"view_id", id}}, token)
                .body["Document"]["view_content"][0]["children"][0]["text"],
            "时钟回拨之后");
}

}  // namespace
}  // namespace tessaro::service::testing
