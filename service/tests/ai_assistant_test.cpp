// The editor's assistant and suggestion calls over a real database and the fake vendor, with
// the model directory the test fills in and short time-outs.
#include "ai/assistant_call.hpp"
#include "ai/connection_check.hpp"
#include "ai/copilot_call.hpp"
#include "ai_harness.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// Runs answer_assistant and answer_copilot directly, without HTTP, over the AiHarness members: the
// model routes in `models`, the fake `vendor`, the users, `gate` and `log`.
class Assistant : public AiHarness {
 protected:
  // The whole line stream the call answers.
  std::string ask(const json& body) {
    // Uses the fixture's stream_function, so every stream in these tests runs under the short
    // time-outs defined at the end of the class.
    const ai::AssistantServices services{models, stream_function, *log};
    Request request;
    const Call call{request, body, alice, std::chrono::system_clock::now()};
    const service::Reply reply = ai::answer_assistant(services, call);
    // Every answer is a stream, refusals included. An error arrives as a `3:` line inside the
    // stream rather than as an HTTP status, which RefusesWhatItCannotServeWithAnErrorLine relies
    // on.
    EXPECT_TRUE(reply.stream);
    EXPECT_EQ(reply.stream_content_type, "text/plain; charset=utf-8");
    std::string lines;
    // The guard lets a missing stream fail the expectation above instead of crashing. The receiver
    // returns true each time, so it reads to the end and collects every line.
    if (reply.stream)
      reply.stream([&](std::string_view chunk) {
        lines += chunk;
        return true;
      });
    return lines;
  }
  // A one-turn request that carries a page-supplied apiKey and a system text. The first test
  // checks that the key never reaches the vendor and that the system text becomes a leading system
  // message.
  static json question(const std::string& text) {
    return {{"messages", {{{"role", "user"}, {"content", text}}}},
            {"apiKey", "sk-from-the-page"},
            {"model", "gpt-4o-mini"},
            {"tel", "13800000001"},
            {"system", "你是笔记助手。"}};
  }
  // The suggestion goes through vendor_completion on the shared gate, not through stream_function.
  // It is a single non-streamed request, checked below as stream false with max_tokens 64.
  service::Reply suggest(const json& body) {
    const ai::CopilotServices services{models, ai::vendor_completion({gate, alice, true}), *log};
    Request request;
    const Call call{request, body, alice, std::chrono::system_clock::now()};
    return ai::answer_copilot(services, call);
  }

  // These limits keep the failure cases short. The idle case holds the vendor silent for 4000ms
  // after its first event and expects an idle error line, so one of these limits must end the wait
  // first.
  ai::StreamFunction stream_function = [](const ai::ModelRoute& model,
                                          const std::vector<ai::ChatMessage>& messages,
                                          const std::function<bool(std::string_view)>& on_text) {
    return ai::stream_chat(model.endpoint, model.vendor_model, messages,
                           {1000ms, 5000ms, ai::LowSpeedLimit{0, 1000ms}, 1000ms}, on_text);
  };
};

// Each SSE text event becomes a `0:` line holding the JSON-quoted text. The finish event built
// with 9 and 2 becomes one `d:` line with promptTokens 9 and completionTokens 2.
TEST_F(Assistant, StreamsTheAnswerAsTextLinesThenTheFinish) {
  vendor.stream({{sse_text("你好"), sse_text("，世界"), sse_finish("stop", 9, 2), kSseDone}});
  EXPECT_EQ(
      ask(question("续写")),
      "0:\"你好\"\n0:\"，世界\"\n"
      "d:{\"finishReason\":\"stop\",\"usage\":{\"completionTokens\":2,\"promptTokens\":9}}\n");

  // back() is the most recent vendor request, which is the one made by the ask above.
  const auto sent = vendor.chat_requests().back();
  EXPECT_EQ(sent.authorization, "Bearer sk-test");  // the provider's key, never the page's
  EXPECT_EQ(sent.body["stream"], true);
  // The vendor receives the route's vendor_model, not the gpt-4o-mini label sent by the page.
  EXPECT_EQ(sent.body["model"], "vendor-model");
  EXPECT_EQ(sent.body["messages"], json::parse(R"([{"role":"system","content":"你是笔记助手。"},
                            {"role":"user","content":"续写"}])"));
}

// With "system" erased, the messages reach the vendor exactly as sent, earlier assistant turn
// included, and no system message is added.
TEST_F(Assistant, SendsTheWholeConversationOfTheMenu) {
  vendor.stream({{sse_text("再来"), sse_finish("stop"), kSseDone}});
  json body = question("");
  body["messages"] = json::parse(R"([{"role":"user","content":"总结"},
                                     {"role":"assistant","content":"第一次"},
                                     {"role":"user","content":"总结"}])");
  body.erase("system");
  // A finish event without token counts gives a `d:` line that holds only finishReason.
  EXPECT_EQ(ask(body), "0:\"再来\"\nd:{\"finishReason\":\"stop\"}\n");
  EXPECT_EQ(vendor.chat_requests().back().body["messages"], body["messages"]);
}

// When the requested label has no route, the default label's route serves the call. Here
// gpt-4o-mini is gone and deepseek-chat answers.
TEST_F(Assistant, UsesTheDefaultChatModelWhenTheLabelIsNotTheUsers) {
  models.routes.clear();
  models.routes["deepseek-chat"] = route_to(vendor, "deepseek-chat");
  models.default_label = "deepseek-chat";
  vendor.stream({{sse_text("好"), sse_finish("stop"), kSseDone}});
  EXPECT_EQ(ask(question("续写")), "0:\"好\"\nd:{\"finishReason\":\"stop\"}\n");
  EXPECT_EQ(vendor.chat_requests().back().body["model"], "deepseek-chat");
}

TEST_F(Assistant, FailuresEndTheStreamWithOneErrorLine) {
  struct Case {
    const char* name;
    VendorStream stream;
    std::string before;    // the text lines before the failure
    std::string contains;  // in the error line
  };
  // In these VendorStream values the last field is the HTTP status the fake vendor answers with
  // (401, 503). The fifth field is set only in the dropped-connection case.
  const std::vector<Case> cases = {
      {"key refused",
       {{R"({"error":{"message":"Incorrect API key provided"}})"},
        {},
        size_t(-1),
        10000ms,
        false,
        401},
       "",
       "拒绝了 API key（HTTP 401）"},
      {"vendor error status",
       {{R"({"error":{"message":"overloaded"}})"}, {}, size_t(-1), 10000ms, false, 503},
       "",
       "返回错误（HTTP 503）：overloaded"},
      {"connection dropped mid-answer",
       {{sse_text("前半"), sse_text("句")}, {}, size_t(-1), 10000ms, true},
       "0:\"前半\"\n0:\"句\"\n",
       "连接在回答途中断开"},
      {"malformed event",
       {{sse_text("前半"), "data: {oops\n\n", sse_finish("stop")}},
       "0:\"前半\"\n",
       "的流式回复无法识别"},
      {"ends without finishing", {{sse_text("前半")}}, "0:\"前半\"\n", "没有正常结束"},
      {"silent vendor (idle time-out)",
       {{sse_text("前半"), sse_finish("stop")}, {}, 1, 4000ms},
       "0:\"前半\"\n",
       "长时间没有发来新内容"},
      {"finished without any text",
       {{sse_finish("content_filter"), kSseDone}},
       "",
       "content_filter"},
  };
  // Each case expects the output to start with the text lines in `before`, followed by exactly one
  // `3:` line. No `d:` line can appear, because the rest must be the error line alone.
  for (const Case& c : cases) {
    vendor.stream(c.stream);
    const std::string lines = ask(question("续写"));
    // rfind(x, 0) == 0 tests whether the string starts with x.
    ASSERT_EQ(lines.rfind(c.before, 0), 0u) << c.name << ": " << lines;
    const std::string last = lines.substr(c.before.size());
    EXPECT_EQ(last.rfind("3:\"", 0), 0u) << c.name << ": " << lines;
    EXPECT_NE(last.find(c.contains), std::string::npos) << c.name << ": " << lines;
    // The only newline being the final character proves that a single error line closes the
    // stream.
    EXPECT_EQ(last.find('\n'), last.size() - 1) << c.name << ": one line only";
    // Lets a held vendor stream go on, so it does not linger into the next case.
    vendor.release();
  }
}

// The assistant's stream and the suggestion share the chat's client: a web page where the API
// should be is told in the connection test's sentence, whether it came with 200 or 404.
TEST_F(Assistant, AWebPageInPlaceOfTheApiIsToldAsTheConnectionTestTellsIt) {
  // A default label makes both the stream and the suggestion resolve to the fake vendor.
  models.default_label = "gpt-4o-mini";
  const std::string page = "<html><body><h1>Not Found</h1></body></html>";
  const std::string host = ai::url_host(vendor.base_url());
  for (const int status : {200, 404}) {
    // The expected sentence comes from judge_models_reply itself, so both calls must reuse the
    // connection check's wording word for word, for 200 as well as 404.
    const std::string sentence = ai::judge_models_reply(status, page, host).sentence;
    ASSERT_NE(sentence.find("返回的是网页"), std::string::npos) << sentence;

    VendorStream stream;
    stream.events = {page};
    stream.status = status;
    vendor.stream(stream);
    // The whole reply is that single error line. json(sentence).dump() gives the quoted, escaped
    // form that `3:` lines use.
    EXPECT_EQ(ask(question("续写")), "3:" + json(sentence).dump() + "\n") << status;

    // For the suggestion, answer() sets the status and deliver() replaces the body with the raw
    // page.
    vendor.answer({status, "", "", "", {}});
    VendorDelivery delivery;
    delivery.raw_body = page;
    vendor.deliver(delivery);
    const service::Reply reply = suggest({{"prompt", "p"}});
    // A web page in place of the API gives the suggestion a 502, whatever status the page came
    // with.
    EXPECT_EQ(reply.status, 502) << status;
    EXPECT_EQ(reply.message, sentence) << status;
  }
}

// Each malformed body gets a `3:` line naming the offending part. The check after the loop shows
// that none of them reached the vendor.
TEST_F(Assistant, RefusesWhatItCannotServeWithAnErrorLine) {
  struct Case {
    const char* name;
    json body;
    std::string contains;
  };
  json no_messages = question("x");
  no_messages.erase("messages");
  json bad_role = question("x");
  // A system role inside the message list is refused; system text belongs only in the separate
  // "system" field.
  bad_role["messages"][0]["role"] = "system";
  json parts = question("x");
  parts["messages"][0]["content"] = json::array({{{"type", "text"}, {"text", "x"}}});
  json assistant_last = question("x");
  // A conversation whose last message is the assistant's is refused, because there is nothing for
  // the model to answer.
  assistant_last["messages"].push_back({{"role", "assistant"}, {"content", "y"}});
  json bad_system = question("x");
  bad_system["system"] = 5;
  const std::vector<Case> cases = {
      {"no messages", no_messages, "messages"},
      {"a system message in the list", bad_role, "role"},
      {"content parts", parts, "content"},
      {"the assistant has the last word", assistant_last, "最后一条消息"},
      {"system not text", bad_system, "system"},
  };
  for (const Case& c : cases) {
    const std::string lines = ask(c.body);
    EXPECT_EQ(lines.rfind("3:\"", 0), 0u) << c.name << ": " << lines;
    EXPECT_NE(lines.find(c.contains), std::string::npos) << c.name << ": " << lines;
  }
  EXPECT_TRUE(vendor.chat_requests().empty());
}

// With no routes and no default label, the line points the user to the model page. Once the
// default label carries a no_provider problem, that problem is reported instead.
TEST_F(Assistant, WithoutAUsableModelSaysSoWithoutCallingTheVendor) {
  models.routes.clear();
  EXPECT_EQ(ask(question("续写")),
            "3:\"还没有可用的对话模型，请在模型配置页面添加对话模型并填写服务商的 API key\"\n");
  models.problems["gpt-4o-mini"] = ai::ModelProblem::no_provider;
  models.default_label = "gpt-4o-mini";
  EXPECT_NE(ask(question("续写")).find("没有可用的服务商"), std::string::npos);
  EXPECT_TRUE(vendor.chat_requests().empty());
}

// The receiver returns false on the first chunk, and the vendor holds after one event. A prompt
// return therefore shows the held vendor call was abandoned rather than waited out.
TEST_F(Assistant, StopsTheVendorWhenTheReaderLeaves) {
  vendor.stream({{sse_text("一"), sse_text("二"), sse_finish("stop"), kSseDone}, {}, 1});
  const ai::AssistantServices services{models, stream_function, *log};
  Request request;
  const json body = question("续写");
  const Call call{request, body, alice, std::chrono::system_clock::now()};
  const service::Reply reply = ai::answer_assistant(services, call);
  std::vector<std::string> chunks;
  const auto started = std::chrono::steady_clock::now();
  reply.stream([&](std::string_view chunk) {
    chunks.emplace_back(chunk);
    return false;  // the page went away after the first piece
  });
  EXPECT_EQ(chunks, (std::vector<std::string>{"0:\"一\"\n"}));
  // The 3s bound is what separates leaving the held vendor from waiting for it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << "did not wait for the held vendor";
}

// The suggestion's text keeps the vendor's leading space, so " 然后去了西湖。" comes back unchanged.
TEST_F(Assistant, SuggestionAnswersShortTextWithTheDefaultModel) {
  models.default_label = "gpt-4o-mini";
  vendor.answer({200, " 然后去了西湖。", "", "", {}});
  const service::Reply reply = suggest({{"prompt", "Continue the text"}, {"system", "Rules"}});
  ASSERT_EQ(reply.status, 200) << reply.message;
  EXPECT_EQ(reply.payload["text"], " 然后去了西湖。");
  const auto sent = vendor.chat_requests().back();
  EXPECT_EQ(sent.body["stream"], false);
  EXPECT_EQ(sent.body["max_tokens"], 64);
  EXPECT_EQ(sent.body["messages"], json::parse(R"([{"role":"system","content":"Rules"},
                                                   {"role":"user","content":"Continue the text"}])"));

  // A leading think block is removed from the suggestion, leaving only 下一句。.
  vendor.answer({200, "<think>想想</think>下一句。", "", "", {}});
  EXPECT_EQ(suggest({{"prompt", "p"}, {"system", "s"}}).payload["text"], "下一句。");
}

// A key refused by the vendor (401) maps to 403 and names the API key. Other vendor failures map
// to 502 without naming it. A missing, blank or non-text prompt is a 400.
TEST_F(Assistant, SuggestionFailuresSayWhetherTheKeyIsTheProblem) {
  models.default_label = "gpt-4o-mini";
  struct Case {
    const char* name;
    json body;
    VendorAnswer answer;
    int status;
    bool about_key;
  };
  const std::vector<Case> cases = {
      {"key refused", {{"prompt", "p"}}, {401, "", "", "bad key", {}}, 403, true},
      {"vendor down", {{"prompt", "p"}}, {500, "", "", "boom", {}}, 502, false},
      {"no prompt", {{"system", "s"}}, {}, 400, false},
      {"empty prompt", {{"prompt", "  "}}, {}, 400, false},
      {"prompt not text", {{"prompt", 3}}, {}, 400, false},
  };
  for (const Case& c : cases) {
    vendor.answer(c.answer);
    const service::Reply reply = suggest(c.body);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.message;
    EXPECT_EQ(reply.message.find("API key") != std::string::npos, c.about_key)
        << c.name << ": " << reply.message;
  }
  // With no default label there is no model to use. This is reported as 403 with the API key
  // named, the same as a refused key.
  models.default_label.reset();
  const service::Reply none = suggest({{"prompt", "p"}});
  EXPECT_EQ(none.status, 403);
  EXPECT_NE(none.message.find("API key"), std::string::npos) << none.message;
}

}  // namespace
}  // namespace tessaro::service::testing
