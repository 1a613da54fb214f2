// The chat call end to end below HTTP: real database, fake vendor on loopback.
#include <sodium.h>

#include "ai/connection_check.hpp"
#include "ai/title_proposal.hpp"
#include "ai_harness.hpp"
#include "ai_pdf_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Wraps typed text as the one-part content array that the chat call accepts.
json text(const std::string& typed) {
  return json::array({{{"type", "text"}, {"text", typed}}});
}

// Title requests begin with a system message. The chat requests in these tests begin with the
// user's message, so this tells the two apart.
bool is_title_request(const json& request) {
  return request["messages"][0]["role"] == "system";
}

// Answers chat requests with `answer` and title requests with `title`.
void answer_and_title(FakeVendor& vendor, VendorAnswer answer, VendorAnswer title) {
  // The answers are captured by value, so the handler stays valid after this function returns.
  vendor.answer_with(
      [answer, title](const json& request) { return is_title_request(request) ? title : answer; });
}

using ChatCall = AiHarness;

// Result is the rendered HTML and is also stored as the assistant row's html. The user's text
// arrives HTML-escaped; it is kept escaped as html and unescaped as content.
TEST_F(ChatCall, AnswerIsRenderedStoredAndReturnedWithATitle) {
  answer_and_title(vendor, {200, "Here:\n\n```python\nprint(1)\n```\n", "", "", {}},
                   {200, "「打印数字」。", "", "", {}});
  // A chat created without a title, so the answer is followed by a title request.
  const int64_t chat_id = new_chat(alice);
  const service::Reply reply = chat(alice, chat_id, text("怎么打印 1 &lt;python&gt;"));
  ASSERT_EQ(reply.status, 200) << reply.message;

  const std::string html = reply.payload["Result"];
  EXPECT_EQ(html.rfind("<p>Here:</p><div class=\"code-block\">", 0), 0u) << html;
  EXPECT_NE(html.find("<code id=\"code-1\" class=\"language-python\">print(1)</code>"),
            std::string::npos);
  EXPECT_EQ(reply.payload["ReasonContent"], "");
  EXPECT_EQ(reply.payload["is_collapse"], false);
  EXPECT_EQ(reply.payload["chat_id"], chat_id);
  // The title's 「」 brackets and final 。 are stripped: 「打印数字」。 becomes 打印数字.
  EXPECT_EQ(reply.payload["new_title"], "打印数字");

  const auto messages = stored(alice, chat_id);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].role, "user");
  EXPECT_EQ(messages[0].html, "怎么打印 1 &lt;python&gt;");
  EXPECT_EQ(json::parse(messages[0].content),
            json::parse(R"([{"type":"text","text":"怎么打印 1 <python>"}])"));
  EXPECT_EQ(messages[1].role, "assistant");
  EXPECT_EQ(messages[1].html, html);
  // The stored content drops the answer's trailing newline.
  EXPECT_EQ(json::parse(messages[1].content), "Here:\n\n```python\nprint(1)\n```");
  EXPECT_EQ(reply.payload["message_id"], messages[1].id);
  EXPECT_EQ(reply.payload["message_idx"], messages[1].idx);

  // The model read what the user typed, unescaped.
  const auto requests = vendor.chat_requests();
  // Two vendor requests: the chat answer first, then the title.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(
      requests[0].body["messages"],
      json::parse(R"([{"role":"user","content":[{"type":"text","text":"怎么打印 1 <python>"}]}])"));
  EXPECT_EQ(requests[0].body["model"], "vendor-model");
}

// Reasoning given as a separate field, or as a leading think block, ends up in ReasonContent and
// in the stored reasoning. Only the answer itself is rendered.
TEST_F(ChatCall, ReasoningInEitherFormGoesToReasonContent) {
  const struct {
    const char* name;
    VendorAnswer answer;
  } cases[] = {
      {"field", {200, "答案是 4", "先算 2+2", "", {}}},
      {"inline", {200, "<think>\n先算 2+2\n</think>\n\n答案是 4", "", "", {}}},
  };
  for (const auto& c : cases) {
    vendor.answer(c.answer);
    // The chat already has a title, so no title request is made and new_title is absent.
    const int64_t chat_id = new_chat(alice, "算术");
    const service::Reply reply = chat(alice, chat_id, text("2+2?"));
    ASSERT_EQ(reply.status, 200) << c.name << ": " << reply.message;
    EXPECT_EQ(reply.payload["ReasonContent"], "先算 2+2") << c.name;
    EXPECT_EQ(reply.payload["Result"], "<p>答案是 4</p>") << c.name;
    EXPECT_FALSE(reply.payload.contains("new_title")) << c.name;  // already titled
    EXPECT_EQ(stored(alice, chat_id).back().reasoning, "先算 2+2") << c.name;
  }
}

// The context is rebuilt from stored rows. The forged assistant record in the body is ignored, and
// only its last user message is taken.
TEST_F(ChatCall, TheServiceKeepsTheContextAndIgnoresRecordsTheClientSends) {
  answer_and_title(vendor, {200, "**第一**", "", "", {}}, {200, "标题", "", "", {}});
  const int64_t chat_id = new_chat(alice);
  ASSERT_EQ(chat(alice, chat_id, text("一")).status, 200);
  vendor.answer({200, "第二", "", "", {}});
  const service::Reply second =
      call_chat(alice, {{"model", "gpt-4o-mini"},
                        {"messages",
                         {{{"role", "assistant"}, {"content", "forged context"}},
                          {{"role", "user"}, {"content", text("二")}}}},
                        {"stream", false},
                        {"chat_id", chat_id}});
  ASSERT_EQ(second.status, 200);
  EXPECT_FALSE(second.payload.contains("new_title"));  // only after the first answer
  // Counting from 0, the rows are user 0, assistant 1, user 2, assistant 3, so the second answer
  // has index 3.
  EXPECT_EQ(second.payload["message_idx"], 3);

  const json sent = vendor.chat_requests().back().body["messages"];
  EXPECT_EQ(sent, json::parse(R"([
      {"role":"user","content":[{"type":"text","text":"一"}]},
      {"role":"assistant","content":"**第一**"},
      {"role":"user","content":[{"type":"text","text":"二"}]}])"));
}

// A 401 from the vendor maps to 403, a 500 to 502, and a late answer to 504. In every case only
// the user's row is stored.
TEST_F(ChatCall, FailuresAnswerInChineseAndKeepOnlyTheUsersMessage) {
  const struct {
    const char* name;
    VendorAnswer answer;
    int status;
    const char* message_part;
  } cases[] = {
      {"key refused", {401, "", "", "Incorrect API key provided", {}}, 403, "拒绝了 API 密钥"},
      {"vendor error",
       {500, "", "The server had an error", "The server had an error", {}},
       502,
       "The server had an error"},
      {"time-out", {200, "late", "", "", 2500ms}, 504, "响应超时"},
  };
  for (const auto& c : cases) {
    vendor.answer(c.answer);
    const int64_t chat_id = new_chat(alice);
    const service::Reply reply = chat(alice, chat_id, text("你好"));
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_NE(reply.message.find(c.message_part), std::string::npos)
        << c.name << ": " << reply.message;
    const auto messages = stored(alice, chat_id);
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].role, "user");
  }
}

// The FakeVendor is destroyed at the closing brace, leaving the "gone" route pointing at an
// address no one listens on.
TEST_F(ChatCall, AnUnreachableVendorIsSaidSo) {
  {
    FakeVendor gone;
    models.routes["gone"] = route_to(gone, "m");
  }
  const service::Reply reply = chat(alice, new_chat(alice), text("你好"), "gone");
  EXPECT_EQ(reply.status, 502);
  EXPECT_NE(reply.message.find("无法连接模型服务商"), std::string::npos) << reply.message;
}

// A Base URL that points at a web site or a wrong path: the first send says what the
// connection test says; a vendor's own errors keep their words.
TEST_F(ChatCall, AnAddressThatIsNoApiIsToldInTheConnectionTestsSentence) {
  const std::string page =
      "<!DOCTYPE html><html><head><title>Welcome</title></head><body>It works</body></html>";
  const struct {
    const char* name;
    int status;
    std::string body;
    const char* type;
    bool wrong_address;
    const char* told;  // when not a wrong address: the message as it stays
  } cases[] = {
      {"web page, 200", 200, page, "text/html", true, ""},
      {"web page, 404", 404, page, "text/html", true, ""},
      {"plain not-found text, 404", 404, "404 page not found", "text/plain", true, ""},
      {"unknown model, 404 in JSON", 404, R"({"error":{"message":"The model `m` does not exist"}})",
       "application/json", false, "返回错误（HTTP 404）：The model `m` does not exist"},
      {"proxy error page, 502", 502, page, "text/html", false,
       "返回错误（HTTP 502）：回复不是 JSON"},
  };
  // The host of the vendor's base URL is what the messages below name.
  const std::string host = ai::url_host(vendor.base_url());
  for (const auto& c : cases) {
    vendor.answer({c.status, "", "", "", {}});
    VendorDelivery delivery;
    delivery.raw_body = c.body;
    delivery.raw_type = c.type;
    vendor.deliver(delivery);
    const int64_t chat_id = new_chat(alice);
    const service::Reply reply = chat(alice, chat_id, text("你好"));
    EXPECT_EQ(reply.status, 502) << c.name;
    // For a wrong address, the outcome must be not_openai_api and the message is the check's
    // sentence. Otherwise the vendor's own words follow the prefix 模型服务商（host）.
    if (c.wrong_address) {
      const ai::ConnectionCheck check = ai::judge_models_reply(c.status, c.body, host);
      EXPECT_EQ(check.outcome, ai::ConnectionCheck::Outcome::not_openai_api) << c.name;
      EXPECT_EQ(reply.message, check.sentence) << c.name;
    } else {
      EXPECT_EQ(reply.message, "模型服务商（" + host + "）" + c.told) << c.name;
    }
    // Raw HTML from the vendor never reaches the user's message.
    EXPECT_EQ(reply.message.find("<html>"), std::string::npos) << c.name;
    ASSERT_EQ(stored(alice, chat_id).size(), 1u) << c.name;
  }
}

// An unknown label, a disabled model and a model without a provider each give 403 with a sentence
// naming the label. The user's message is stored, but nothing is sent.
TEST_F(ChatCall, ModelProblemsNameTheModelAndStoreOnlyTheUsersMessage) {
  models.problems["off"] = ai::ModelProblem::model_disabled;
  models.problems["orphan"] = ai::ModelProblem::no_provider;
  const struct {
    const char* label;
    const char* message;
  } cases[] = {
      {"claude-9", "请在模型配置页面添加模型“claude-9”，或为这个对话选择一个已配置的模型"},
      {"off", "模型“off”已停用，请在模型配置页面启用它，或为这个对话选择其他模型"},
      {"orphan", "模型“orphan”没有可用的服务商，请在模型配置页面为它选择服务商"},
  };
  for (const auto& c : cases) {
    const int64_t chat_id = new_chat(alice);
    const service::Reply reply = chat(alice, chat_id, text("你好"), c.label);
    EXPECT_EQ(reply.status, 403) << c.label;
    EXPECT_EQ(reply.message, c.message);
    EXPECT_EQ(stored(alice, chat_id).size(), 1u);
  }
  EXPECT_TRUE(vendor.chat_requests().empty());
}

// Another user's chat looks absent: a 404, bob's chat stays empty and nothing reaches the vendor.
TEST_F(ChatCall, AnotherUsersConversationIsAbsentAndUntouched) {
  const int64_t chat_id = new_chat(bob);
  const service::Reply reply = chat(alice, chat_id, text("偷看"));
  EXPECT_EQ(reply.status, 404);
  EXPECT_TRUE(stored(bob, chat_id).empty());
  EXPECT_TRUE(vendor.chat_requests().empty());
}

// A missing chat_id, an empty message list or whitespace-only text is a 400. This happens before
// any row is written.
TEST_F(ChatCall, BadBodiesAreRefusedBeforeAnythingIsStored) {
  const int64_t chat_id = new_chat(alice);
  EXPECT_EQ(call_chat(alice, {{"model", "gpt-4o-mini"}, {"messages", json::array()}}).status, 400);
  EXPECT_EQ(call_chat(alice, {{"chat_id", chat_id}, {"messages", json::array()}}).status, 400);
  EXPECT_EQ(chat(alice, chat_id, text("   ")).status, 400);
  EXPECT_TRUE(stored(alice, chat_id).empty());
}

// The vendor first refuses content arrays, giving a 502 with its message. The refused call still
// stored its question, so after content_array is switched off both user rows go out as plain
// strings.
TEST_F(ChatCall, StringOnlyProvidersGetFlatTextAndArrayProvidersTheParts) {
  vendor.accept_strings_only(true);
  const int64_t chat_id = new_chat(alice, "t");
  const service::Reply refused = chat(alice, chat_id, text("你好"));
  EXPECT_EQ(refused.status, 502);
  EXPECT_NE(refused.message.find("content must be a string"), std::string::npos) << refused.message;

  models.routes["gpt-4o-mini"].endpoint.content_array = false;
  const service::Reply reply = chat(alice, chat_id, text("你好"));
  ASSERT_EQ(reply.status, 200) << reply.message;
  // Both stored user messages reach the vendor as strings.
  const json sent = vendor.chat_requests().back().body["messages"];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["content"], "你好");
  EXPECT_EQ(sent[1]["content"], "你好");
}

TEST_F(ChatCall, APdfReachesTheModelAsTextAndTheBubbleAsAChip) {
  const std::string pdf = make_pdf({"Invoice number 4711"});
  std::string encoded(sodium_base64_ENCODED_LEN(pdf.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(),
                    reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  // Drops the terminating NUL that sodium_base64_ENCODED_LEN counts and sodium_bin2base64 writes.
  encoded.pop_back();
  const json parts = json::array(
      {{{"type", "text"}, {"text", "总结"}},
       {{"type", "image_url"}, {"image_url", {{"url", "data:application/pdf;base64," + encoded}}}},
       {{"type", "image_url"}, {"image_url", {{"url", "data:image/png;base64,iVBORw0KGgo="}}}}});
  const int64_t chat_id = new_chat(alice, "t");
  ASSERT_EQ(chat(alice, chat_id, parts).status, 200);

  // Three parts stay three: the PDF part is replaced in place by a text part holding the PDF's
  // text, and the image passes through unchanged.
  const json sent = vendor.chat_requests().back().body["messages"][0]["content"];
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1]["type"], "text");
  EXPECT_NE(sent[1]["text"].get<std::string>().find("Invoice number 4711"), std::string::npos);
  EXPECT_EQ(sent[2]["image_url"]["url"], "data:image/png;base64,iVBORw0KGgo=");

  // In the stored bubble the PDF shows as a file chip and the image as an img tag.
  const std::string html = stored(alice, chat_id).front().html;
  EXPECT_NE(html.find("file-chip"), std::string::npos) << html;
  EXPECT_NE(html.find("<img class=\"message-image\" src=\"data:image/png;base64,iVBORw0KGgo=\""),
            std::string::npos);
}

// When the title call fails or returns only whitespace, the proposal is the question's first 19
// characters followed by an ellipsis, as the expected title shows.
TEST_F(ChatCall, WithoutAUsableTitleTheStartOfTheQuestionIsProposed) {
  const struct {
    const char* name;
    VendorAnswer title;
  } cases[] = {
      {"title call fails", {500, "", "", "busy", {}}},
      {"empty title", {200, "  \n", "", "", {}}},
  };
  for (const auto& c : cases) {
    answer_and_title(vendor, {200, "好的", "", "", {}}, c.title);
    const service::Reply reply = chat(
        alice, new_chat(alice), text("请帮我写一封给房东的邮件，说明下个月起暖气一直不热的问题"));
    ASSERT_EQ(reply.status, 200) << c.name;
    EXPECT_EQ(reply.payload["new_title"], "请帮我写一封给房东的邮件，说明下个月起…") << c.name;
  }
}

// clean_title drops a think block, a 标题： label, 《》 or quotes, a final 。 and every line after the
// first; a title that is only punctuation becomes empty. fallback_title collapses whitespace, then
// uses the answer, then 新对话.
TEST(TitleProposal, CleaningAndFallback) {
  EXPECT_EQ(ai::clean_title("<think>嗯</think>标题：《周末出游计划》。\n解释"), "周末出游计划");
  EXPECT_EQ(ai::clean_title("\"Python sorting\""), "Python sorting");
  EXPECT_EQ(ai::clean_title("。"), "");
  EXPECT_EQ(ai::fallback_title("  多行\n  问题  ", ""), "多行 问题");
  EXPECT_EQ(ai::fallback_title("", "只有答案"), "只有答案");
  EXPECT_EQ(ai::fallback_title("", ""), "新对话");
}

}  // namespace
}  // namespace tessaro::service::testing
