// The OpenAI-compatible client against the fake vendor on loopback.
#include <gtest/gtest.h>

#include "ai/openai_client.hpp"
#include "ai_fake_vendor.hpp"

namespace tessaro::service::ai {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::FakeVendor;
using testing::VendorAnswer;

// Each test gets its own fake vendor, so the requests it records start empty.
class VendorClient : public ::testing::Test {
 protected:
  VendorEndpoint endpoint() {
    VendorEndpoint e;
    e.base_url = vendor.base_url();
    e.api_key = "sk-test-key";
    e.private_network_allowed = true;  // the fake listens on loopback
    return e;
  }
  // One user message; the content is JSON, so a test can send an array of parts instead of the
  // default string.
  std::variant<Completion, VendorError> ask(const VendorEndpoint& e, json content = "你好") {
    return complete_chat(e, "test-model", {{"user", std::move(content)}}, timeouts);
  }

  FakeVendor vendor;
  VendorTimeouts timeouts{2000ms, 5000ms, {}};
};

TEST_F(VendorClient, SendsTheModelMessagesAndSigningHeaders) {
  // The answer's fields, as the tests here use them: status, content, reasoning, error detail and
  // delay.
  vendor.answer({200, "**你好**", "", "", {}});
  VendorEndpoint e = endpoint();
  e.organization = "org-1";
  e.project = "proj-1";
  const auto outcome = ask(e);
  ASSERT_TRUE(std::holds_alternative<Completion>(outcome));
  EXPECT_EQ(std::get<Completion>(outcome).content, "**你好**");

  const auto requests = vendor.chat_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].authorization, "Bearer sk-test-key");
  EXPECT_EQ(requests[0].organization, "org-1");
  EXPECT_EQ(requests[0].project, "proj-1");
  EXPECT_EQ(requests[0].body["model"], "test-model");
  // A completion call asks the vendor not to stream.
  EXPECT_EQ(requests[0].body["stream"], false);
  // A string content goes out as a plain string inside the message.
  EXPECT_EQ(requests[0].body["messages"], json::parse(R"([{"role":"user","content":"你好"}])"));
}

// The fake records an empty value for a header that was never sent.
TEST_F(VendorClient, OptionalHeadersAreLeftOutWhenNotSet) {
  ask(endpoint());
  const auto requests = vendor.chat_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].organization, "");
  EXPECT_EQ(requests[0].project, "");
}

TEST_F(VendorClient, ReasoningFieldIsRead) {
  vendor.answer({200, "答案", "推理", "", {}});
  const auto outcome = ask(endpoint());
  ASSERT_TRUE(std::holds_alternative<Completion>(outcome));
  EXPECT_EQ(std::get<Completion>(outcome).reasoning, "推理");
}

// Both 401 and 403 become key_refused; any other failing status here becomes vendor_error, and the
// error keeps the status, the vendor's message and the host called.
TEST_F(VendorClient, ErrorStatusesBecomeTheirKinds) {
  const struct {
    int status;
    VendorError::Kind kind;
  } cases[] = {{401, VendorError::Kind::key_refused},
               {403, VendorError::Kind::key_refused},
               {429, VendorError::Kind::vendor_error},
               {500, VendorError::Kind::vendor_error}};
  // The fake is set again on each loop, so every call meets the status of its own case.
  for (const auto& c : cases) {
    vendor.answer({c.status, "", "", "vendor says no", {}});
    const auto outcome = ask(endpoint());
    ASSERT_TRUE(std::holds_alternative<VendorError>(outcome)) << c.status;
    const VendorError& error = std::get<VendorError>(outcome);
    EXPECT_EQ(error.kind, c.kind) << c.status;
    EXPECT_EQ(error.http_status, c.status);
    EXPECT_EQ(error.detail, "vendor says no");
    EXPECT_EQ(error.host, url_host(vendor.base_url()));
  }
}

TEST_F(VendorClient, ASlowVendorTimesOut) {
  vendor.answer({200, "late", "", "", 1500ms});
  // The reply waits 1500ms, longer than both limits given, so the call ends as timed_out instead
  // of returning "late".
  const auto outcome = complete_chat(endpoint(), "m", {{"user", "hi"}}, {1000ms, 300ms, {}});
  ASSERT_TRUE(std::holds_alternative<VendorError>(outcome));
  EXPECT_EQ(std::get<VendorError>(outcome).kind, VendorError::Kind::timed_out);
}

// The fake in the block closes when the block ends, so its port no longer listens when the call is
// made.
TEST_F(VendorClient, AClosedPortIsUnreachable) {
  VendorEndpoint e = endpoint();
  {
    FakeVendor gone;
    e.base_url = gone.base_url();
  }
  const auto outcome = ask(e);
  ASSERT_TRUE(std::holds_alternative<VendorError>(outcome));
  EXPECT_EQ(std::get<VendorError>(outcome).kind, VendorError::Kind::unreachable);
}

// A scheme other than http or https ends as unreachable.
TEST_F(VendorClient, OnlyHttpAndHttpsAreSpoken) {
  VendorEndpoint e = endpoint();
  e.base_url = "file:///etc";
  const auto outcome = ask(e);
  ASSERT_TRUE(std::holds_alternative<VendorError>(outcome));
  EXPECT_EQ(std::get<VendorError>(outcome).kind, VendorError::Kind::unreachable);
}

// The fake is set to refuse non-string content: the endpoint as built sends the part array and
// gets the vendor's 400, while with content_array off the same parts go out as one string and are
// answered.
TEST_F(VendorClient, ArrayContentForArrayVendorsAndFlatTextForStringOnlyOnes) {
  const json parts = json::parse(R"([{"type":"text","text":"看图"},
      {"type":"image_url","image_url":{"url":"data:image/png;base64,AA=="}}])");
  vendor.accept_strings_only(true);
  const auto refused = ask(endpoint(), parts);
  ASSERT_TRUE(std::holds_alternative<VendorError>(refused));
  EXPECT_EQ(std::get<VendorError>(refused).http_status, 400);
  EXPECT_NE(std::get<VendorError>(refused).detail.find("must be a string"), std::string::npos);

  VendorEndpoint strings = endpoint();
  strings.content_array = false;
  const auto outcome = ask(strings, parts);
  ASSERT_TRUE(std::holds_alternative<Completion>(outcome));
  const auto requests = vendor.chat_requests();
  EXPECT_TRUE(requests.back().body["messages"][0]["content"].is_string());
}

// read_completion judges a reply body on its own: no choices is a bad reply, a null answer names
// its finish reason in the detail, and an error object gives its message as the detail.
TEST_F(VendorClient, AReplyWithoutChoicesOrWithAnEmptyAnswerIsABadReply) {
  const auto outcome = read_completion(R"({"object":"chat.completion"})");
  ASSERT_TRUE(std::holds_alternative<VendorError>(outcome));
  EXPECT_EQ(std::get<VendorError>(outcome).kind, VendorError::Kind::bad_reply);
  const auto empty = read_completion(
      R"({"choices":[{"message":{"role":"assistant","content":null},"finish_reason":"length"}]})");
  ASSERT_TRUE(std::holds_alternative<VendorError>(empty));
  EXPECT_EQ(std::get<VendorError>(empty).detail, "回答为空（finish_reason: length）");
  const auto in_body = read_completion(R"({"error":{"message":"quota exceeded"}})");
  ASSERT_TRUE(std::holds_alternative<VendorError>(in_body));
  EXPECT_EQ(std::get<VendorError>(in_body).detail, "quota exceeded");
}

// The vectors come back in the order of the texts sent, checked against what the fake computes for
// each text, and the model named is the one sent.
TEST_F(VendorClient, EmbeddingsComeBackInInputOrder) {
  const auto outcome = embed_texts(endpoint(), "embed-model", {"苹果", "香蕉"}, timeouts);
  ASSERT_TRUE(std::holds_alternative<std::vector<Embedding>>(outcome));
  const auto& vectors = std::get<std::vector<Embedding>>(outcome);
  ASSERT_EQ(vectors.size(), 2u);
  EXPECT_EQ(vectors[0], FakeVendor::embedding_of("苹果"));
  EXPECT_EQ(vectors[1], FakeVendor::embedding_of("香蕉"));
  EXPECT_EQ(vendor.requests().back().body["model"], "embed-model");
}

}  // namespace
}  // namespace tessaro::service::ai
