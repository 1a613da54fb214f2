// The editor's assistant and suggestion paths over HTTP, with the real model and provider
// paths, against the fake vendor on loopback.
#include <future>

#include "ai_fake_vendor.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// The vendor is built before the service, and alice after the service: members are initialised in
// declaration order, and sign_in needs a running service.
class AssistantPaths : public ::testing::Test {
 protected:
  // The assistant's request as the editor sends it.
  static json question(const std::string& text) {
    // The empty apiKey means any key the vendor sees must come from the user's stored provider.
    return {{"messages", {{{"role", "user"}, {"content", text}}}},
            {"apiKey", ""},
            {"model", "gpt-4o-mini"},
            {"tel", ""},
            {"system", "你是笔记助手。"}};
  }

  FakeVendor vendor;
  TestService service;
  std::string alice = service.sign_in("13600000001");
};

TEST_F(AssistantPaths, TheFirstLineLeavesBeforeTheVendorHasFinished) {
  add_fake_provider(service, alice, vendor.base_url());
  add_fake_model(service, alice, "gpt-4o-mini");
  // The vendor sends its first piece, then waits until the client has seen it.
  vendor.stream(
      {{sse_text("你好"), sse_text("，世界"), sse_finish("stop", 7, 2), kSseDone}, {}, 1, 5000ms});

  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(10, 0);
  httplib::Request request;
  request.method = "POST";
  request.path = "/api/vip/ai/chats";
  request.body = question("续写").dump();
  // Browsers ask for compressed bodies; a compressed stream must not be held back.
  request.headers = {{"Content-Type", "application/json"},
                     {"Authorization", "Bearer " + alice},
                     {"deviceid", "d"},
                     {"Accept-Encoding", "gzip, deflate, br"}};
  std::string body;
  std::optional<bool> vendor_done_at_first_line;
  // Called for each received chunk: at the first complete line it records whether the vendor had
  // already finished, then lets the vendor go on; returning true keeps the transfer running.
  request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
    body.append(data, length);
    if (!vendor_done_at_first_line && body.find('\n') != std::string::npos) {
      vendor_done_at_first_line = vendor.stream_finished();
      // The vendor sends its remaining pieces only after this, so finishing before the first line
      // arrived would mean the reply was buffered.
      vendor.release();
    }
    return true;
  };
  const auto started = std::chrono::steady_clock::now();
  const auto result = client.send(request);
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  ASSERT_TRUE(vendor_done_at_first_line.has_value());
  EXPECT_FALSE(*vendor_done_at_first_line) << "the first line waited for the whole answer";
  // Well under the vendor's own wait, so the stream was not unblocked by that wait running out.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  // Each text piece becomes a 0: line, and sse_finish("stop", 7, 2) becomes the d: line with 7
  // prompt tokens and 2 completion tokens.
  EXPECT_EQ(
      body,
      "0:\"你好\"\n0:\"，世界\"\n"
      "d:{\"finishReason\":\"stop\",\"usage\":{\"completionTokens\":2,\"promptTokens\":7}}\n");
  // The request reached the vendor with a bearer key even though the question's apiKey was empty.
  EXPECT_EQ(vendor.chat_requests().back().authorization, "Bearer sk-alice-0123456789");
}

TEST_F(AssistantPaths, BothPathsNeedASignedInUser) {
  add_fake_provider(service, alice, vendor.base_url());
  add_fake_model(service, alice, "gpt-4o-mini");
  // A missing token and an unknown one are both refused on both paths, and the vendor is never
  // called.
  for (const std::string& token : {std::string(), std::string("not-a-token")}) {
    const Reply assistant = service.post("/api/vip/ai/chats", question("续写"), token);
    EXPECT_EQ(assistant.status(), 401) << assistant.text;
    const Reply suggestion =
        service.post("/api/ai/copilot", json{{"prompt", "p"}, {"system", "s"}}, token);
    EXPECT_EQ(suggestion.status(), 401) << suggestion.text;
  }
  EXPECT_TRUE(vendor.chat_requests().empty());
}

TEST_F(AssistantPaths, BothUseTheUsersDefaultChatModelWhenTheLabelIsNotTheirs) {
  add_fake_provider(service, alice, vendor.base_url());
  // Only a chat model can be the default, so the older embedding model is passed over.
  add_fake_model(service, alice, "vectors", "embedding");  // older, but not a chat model
  add_fake_model(service, alice, "my-chat");
  vendor.stream({{sse_text("好的"), sse_finish("stop"), kSseDone}});
  const Reply streamed = service.post("/api/vip/ai/chats", question("续写"), alice);
  EXPECT_EQ(streamed.text, "0:\"好的\"\nd:{\"finishReason\":\"stop\"}\n");
  // The question's label gpt-4o-mini is not one of alice's models, so her chat model's vendor name
  // is sent instead.
  EXPECT_EQ(vendor.chat_requests().back().body["model"], "my-chat-vendor");

  // The suggestion path takes a whole answer rather than a stream.
  vendor.answer({200, "下一句。", "", "", {}});
  const Reply suggested =
      service.post("/api/ai/copilot", json{{"prompt", "Continue"}, {"system", "Rules"}}, alice);
  EXPECT_EQ(suggested.http, 200);
  EXPECT_EQ(suggested.body["text"], "下一句。") << suggested.text;
  EXPECT_EQ(vendor.chat_requests().back().body["model"], "my-chat-vendor");
}

TEST_F(AssistantPaths, WithoutModelsTheFailuresNameTheKey) {
  const Reply streamed = service.post("/api/vip/ai/chats", question("续写"), alice);
  EXPECT_EQ(streamed.http, 200);
  // The stream still answers 200, and its only line is an error line starting with 3:".
  EXPECT_EQ(streamed.text.rfind("3:\"", 0), 0u) << streamed.text;
  EXPECT_NE(streamed.text.find("API key"), std::string::npos) << streamed.text;

  // The suggestion's refusals carry their status on the transport as well.
  const Reply suggested = service.post("/api/ai/copilot", json{{"prompt", "p"}}, alice);
  // The refusal shows up both as the transport status and as the status inside the body.
  EXPECT_EQ(suggested.http, 403);
  EXPECT_EQ(suggested.status(), 403);
  EXPECT_NE(suggested.message().find("API key"), std::string::npos) << suggested.text;
  EXPECT_TRUE(vendor.chat_requests().empty());
}

TEST_F(AssistantPaths, TheConversationCallIsUnchanged) {
  // A conversation request with stream set but no chat_id is refused with 400 naming the missing
  // field.
  const Reply streamed_chat =
      service.post("/api/vip/ai/chats", json{{"messages", json::array()}, {"stream", true}}, alice);
  EXPECT_EQ(streamed_chat.status(), 400);
  EXPECT_NE(streamed_chat.message().find("chat_id"), std::string::npos) << streamed_chat.text;
}

}  // namespace
}  // namespace tessaro::service::testing
