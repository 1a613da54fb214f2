// The AI paths over HTTP with the real model, provider and conversation paths, against the
// fake vendor on loopback.
#include "ai_fake_vendor.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

// Endpoint names such as "add_chat" are appended directly to this prefix, so it has to keep its
// trailing slash.
const std::string kChat = "/api/vip/lumo_chat/";

// Each test gets its own fake vendor on loopback and its own service. alice and bob are signed in
// while the fixture is being built, so both tests and helpers can use their tokens straight away.
class AiPaths : public ::testing::Test {
 protected:
  // content_array is passed through to the fake provider. The default of 1 sends message content
  // as an array of parts, while StringOnlyProvidersReceiveText passes 0. The key, organization and
  // project given here are what the first test expects to see in the vendor's request headers.
  void add_provider(const std::string& token, int content_array = 1) {
    add_fake_provider(service, token, vendor.base_url(),
                      {"sk-alice-0123456789", "org-a", "proj-a", content_array});
  }
  // Creates an empty, unnamed conversation for the token's user and returns its chat_id. It
  // returns 0 if the reply has none; EXPECT rather than ASSERT lets the calling test go on and
  // fail at its own checks.
  int64_t add_chat(const std::string& token) {
    const Reply reply = service.post(kChat + "add_chat",
                                     json{{"chat_title", "新对话"},
                                          {"chat_content", json::array()},
                                          {"is_open", 0},
                                          {"is_favorite", 0}},
                                     token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("chat_id", int64_t{0});
  }
  // Sends one non-streaming turn whose single user message carries its text as an array holding
  // one text part. This is the conversation form of the call, because it names a chat_id.
  Reply send(const std::string& token, int64_t chat_id, const std::string& text,
             const std::string& model = "gpt-4o-mini") {
    return service.post(
        "/api/vip/ai/chats",
        json{{"model", model},
             {"messages", {{{"role", "user"}, {"content", {{{"type", "text"}, {"text", text}}}}}}},
             {"stream", false},
             {"chat_id", chat_id}},
        token);
  }

  // vendor and service are declared before alice and bob because members initialize in declaration
  // order, and both sign_in calls need a constructed service.
  FakeVendor vendor;
  TestService service;
  std::string alice = service.sign_in("13600000001");
  std::string bob = service.sign_in("13600000002");
};

TEST_F(AiPaths, ChatThroughTheUsersProviderThenReloadAndSearch) {
  add_provider(alice);
  add_fake_model(service, alice, "gpt-4o-mini");
  // The title request is told apart by a system message at the front, and it gets "杭州行程". Every
  // other request gets a Markdown answer with bold and inline math, plus the reasoning "想一想".
  vendor.answer_with([](const json& request) {
    if (request["messages"][0]["role"] == "system")
      return VendorAnswer{200, "杭州行程", "", "", {}};
    return VendorAnswer{200, "去**西湖**，公式 $e^{i\\pi}+1=0$。", "想一想", "", {}};
  });
  const int64_t chat_id = add_chat(alice);
  const Reply reply = send(alice, chat_id, "杭州有什么好玩的");
  ASSERT_EQ(reply.status(), 200) << reply.text;
  // The Markdown answer comes back as HTML with the bold converted, while the $…$ math passes
  // through untouched.
  EXPECT_EQ(reply.body["Result"], "<p>去<strong>西湖</strong>，公式 $e^{i\\pi}+1=0$。</p>");
  EXPECT_EQ(reply.body["ReasonContent"], "想一想");
  EXPECT_EQ(reply.body["new_title"], "杭州行程");
  EXPECT_EQ(reply.body["chat_id"], chat_id);

  const auto requests = vendor.chat_requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].authorization, "Bearer sk-alice-0123456789");
  EXPECT_EQ(requests[0].organization, "org-a");
  EXPECT_EQ(requests[0].project, "proj-a");
  // The vendor sees a model name different from the one the client asked for, so the user's model
  // record decides the name actually sent.
  EXPECT_EQ(requests[0].body["model"], "gpt-4o-mini-vendor");

  // The conversation's records come back as stored, the answer with its reasoning.
  const Reply loaded =
      service.post(kChat + "get_chat_messages_html_by_id", json{{"chat_id", chat_id}}, alice);
  ASSERT_EQ(loaded.status(), 200) << loaded.text;
  const json records = loaded.body["Result"];
  // One stored record for the user's question and one for the answer, in that order.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["message_html"], "杭州有什么好玩的");
  EXPECT_EQ(records[1]["message_html"], reply.body["Result"]);
  EXPECT_EQ(records[1]["reasoning_content"], "想一想");
  EXPECT_EQ(records[1]["message_id"], reply.body["message_id"]);

  // Search runs over stored messages. The single match must point at the answer's message_id with
  // a score above 0.2.
  const Reply found = service.post("/api/vip/ai/query", json{{"keyword", "西湖"}}, alice);
  ASSERT_EQ(found.status(), 200) << found.text;
  ASSERT_EQ(found.body["Result"]["matches"].size(), 1u);
  EXPECT_EQ(found.body["Result"]["matches"][0]["metadata"]["message_id"], reply.body["message_id"]);
  EXPECT_GT(found.body["Result"]["matches"][0]["score"].get<double>(), 0.2);
  // The same keyword finds nothing for bob, so search covers only the asking user's conversations.
  const Reply other = service.post("/api/vip/ai/query", json{{"keyword", "西湖"}}, bob);
  EXPECT_TRUE(other.body["Result"]["matches"].empty());
}

// The three refusals arrive with HTTP 200 and carry their own status and message in the body.
TEST_F(AiPaths, MissingDisabledOrUnprovidedModelsAreExplained) {
  const int64_t chat_id = add_chat(alice);
  const Reply none = send(alice, chat_id, "你好");
  EXPECT_EQ(none.http, 200);
  EXPECT_EQ(none.status(), 403);
  EXPECT_EQ(none.message(),
            "请在模型配置页面添加模型“gpt-4o-mini”，或为这个对话选择一个已配置的模型");

  // Once the model exists but no provider serves it, the message changes to ask for a provider.
  const int64_t model_id = add_fake_model(service, alice, "gpt-4o-mini");
  EXPECT_EQ(send(alice, chat_id, "你好").message(),
            "模型“gpt-4o-mini”没有可用的服务商，请在模型配置页面为它选择服务商");
  // With a provider now present, disabling the model is the only thing left to block the call.
  add_provider(alice);
  ASSERT_EQ(service.post(kChat + "disable_model", json{{"model_id", model_id}}, alice).status(),
            200);
  EXPECT_NE(send(alice, chat_id, "你好").message().find("已停用"), std::string::npos);
  // None of the refusals reached the vendor.
  EXPECT_TRUE(vendor.chat_requests().empty());
  // Bob's providers and models are not Alice's.
  EXPECT_EQ(send(bob, add_chat(bob), "你好").status(), 403);
}

TEST_F(AiPaths, StringOnlyProvidersReceiveText) {
  // Passing 0 makes the service flatten the parts to a plain string, which the vendor is set to
  // require.
  add_provider(alice, 0);
  add_fake_model(service, alice, "gpt-4o-mini");
  vendor.accept_strings_only(true);
  const Reply reply = send(alice, add_chat(alice), "只收文本");
  ASSERT_EQ(reply.status(), 200) << reply.text;
  EXPECT_EQ(vendor.chat_requests()[0].body["messages"][0]["content"], "只收文本");
}

TEST_F(AiPaths, TheEditorsFormIsAnsweredAsALineStreamNotAsAConversationCall) {
  // Without a chat_id and with empty messages, the call is not treated as a conversation. The
  // error comes back as one plain-text stream line with the prefix "3:" and a JSON-quoted message.
  const Reply reply =
      service.post("/api/vip/ai/chats", json{{"model", "m"}, {"messages", json::array()}}, alice);
  EXPECT_EQ(reply.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(reply.text, "3:\"请求缺少对话内容（messages）\"\n");
}

}  // namespace
}  // namespace tessaro::service::testing
