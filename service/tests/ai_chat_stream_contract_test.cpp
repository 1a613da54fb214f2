// The conversation call with `stream` true over HTTP, against the fake vendor on loopback: the
// answer leaves as the vendor writes it, and what is stored and answered at the end is what the
// envelope form stores and answers.
#include <future>
#include <regex>
#include <thread>

#include "ai_fake_vendor.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// Prefix of the conversation routes used to create chats and read stored rows. The chat call
// itself is at /api/vip/ai/chats.
const std::string kChat = "/api/vip/lumo_chat/";

// One SSE event whose delta carries reasoning_content, the streamed form of the reasoning field.
std::string sse_reasoning(const std::string& text) {
  const json chunk = {{"choices", {{{"index", 0}, {"delta", {{"reasoning_content", text}}}}}}};
  return "data: " + chunk.dump() + "\n\n";
}

// Code block ids are random per rendering; everything else must match.
std::string without_code_ids(std::string html) {
  // Replaces the 12 hex digits after code- so that two renderings compare equal.
  return std::regex_replace(html, std::regex("code-[0-9a-f]{12}"), "code-ID");
}

// One parsed stream line: the code character before the colon and the JSON after it.
struct Line {
  char code;
  json value;
};

// Everything a streamed call returned: HTTP status, content type, the raw text, and the parsed
// lines in order of arrival.
struct StreamedReply {
  int http = 0;
  std::string content_type;
  std::string text;
  std::vector<Line> lines;

  // Concatenates the `0:` lines, which together are the answer text as it was sent.
  std::string texts() const {
    std::string joined;
    for (const Line& line : lines) {
      if (line.code == '0') joined += line.value.get<std::string>();
    }
    return joined;
  }
  // The data items of the `2:` lines that hold `member`.
  std::vector<json> data(const std::string& member) const {
    // Each `2:` line holds a JSON array, and items are gathered across all such lines in order.
    std::vector<json> items;
    for (const Line& line : lines) {
      if (line.code != '2') continue;
      for (const json& item : line.value) {
        if (item.contains(member)) items.push_back(item[member]);
      }
    }
    return items;
  }
  // The last `reply` item is the final envelope. It is absent when the stream ended without one.
  std::optional<json> reply() const {
    const auto replies = data("reply");
    if (replies.empty()) return std::nullopt;
    return replies.back();
  }
  // The first `3:` line holds the failure sentence, if there is one.
  std::optional<std::string> failure() const {
    for (const Line& line : lines) {
      if (line.code == '3') return line.value.get<std::string>();
    }
    return std::nullopt;
  }
};

class ChatStream : public ::testing::Test {
 protected:
  ChatStream() {
    // Each test's provider points at this fake vendor. Models are added per test, so a test
    // without add_fake_model has no model at all.
    provider_id = add_fake_provider(service, alice, vendor.base_url());
    // Titles are asked without streaming: the vendor's plain answer.
    vendor.answer({200, "行程", "", "", {}});
  }

  // Creates an empty, untitled-by-the-model conversation and returns its id, or 0 when the reply
  // has no chat_id.
  int64_t add_chat() {
    const Reply reply = service.post(kChat + "add_chat",
                                     json{{"chat_title", "新对话"},
                                          {"chat_content", json::array()},
                                          {"is_open", 0},
                                          {"is_favorite", 0}},
                                     alice);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    return reply.body.value("chat_id", int64_t{0});
  }

  // The same body serves both forms of the call; only the stream flag differs.
  static json body(int64_t chat_id, const std::string& text, bool stream) {
    return {{"model", "gpt-4o-mini"},
            {"messages", {{{"role", "user"}, {"content", {{{"type", "text"}, {"text", text}}}}}}},
            {"stream", stream},
            {"chat_id", chat_id}};
  }

  // The streamed call; `on_line` sees each line as it arrives and returns false to hang up.
  StreamedReply stream(int64_t chat_id, const std::string& text,
                       const std::function<bool(const Line&)>& on_line = {}) {
    httplib::Client client("127.0.0.1", service.port());
    // The 10-second read time-out bounds a test whose stream never ends.
    client.set_read_timeout(10, 0);
    httplib::Request request;
    request.method = "POST";
    request.path = "/api/vip/ai/chats";
    request.body = body(chat_id, text, true).dump();
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + alice},
                       {"deviceid", "d"},
                       {"Accept-Encoding", "gzip, deflate, br"}};
    StreamedReply out;
    std::string pending;
    // Data can arrive split anywhere, so `pending` holds the unfinished tail until a newline
    // completes the line.
    request.content_receiver = [&](const char* data, size_t length, uint64_t, uint64_t) {
      out.text.append(data, length);
      pending.append(data, length);
      for (size_t cut = pending.find('\n'); cut != std::string::npos; cut = pending.find('\n')) {
        const std::string line = pending.substr(0, cut);
        pending.erase(0, cut + 1);
        // Each line must be a code character, a colon and a JSON value.
        EXPECT_GE(line.size(), 2u);
        EXPECT_EQ(line[1], ':') << line;
        out.lines.push_back({line[0], json::parse(line.substr(2))});
        // Returning false from content_receiver makes httplib abort the transfer. This is how a
        // test hangs up in the middle of an answer.
        if (on_line && !on_line(out.lines.back())) return false;
      }
      return true;
    };
    const auto result = client.send(request);
    // After a hang-up or a failed send there is no result, and http stays 0.
    if (result) {
      out.http = result->status;
      out.content_type = result->get_header_value("Content-Type");
    }
    return out;
  }

  // The stored rows as the conversation's HTML records.
  json records(int64_t chat_id) {
    const Reply loaded =
        service.post(kChat + "get_chat_messages_html_by_id", json{{"chat_id", chat_id}}, alice);
    EXPECT_EQ(loaded.status(), 200) << loaded.text;
    return loaded.body["Result"];
  }

  // A stored record without what differs between two conversations.
  static json comparable(json record) {
    // These fields differ between two conversations even when their content is the same.
    for (const char* id : {"message_id", "message_idx", "chat_id", "created_at", "id"}) {
      record.erase(id);
    }
    if (record.contains("message_html")) {
      record["message_html"] = without_code_ids(record["message_html"].get<std::string>());
    }
    return record;
  }

  // Declaration order matters: `service` must exist before `alice` signs in, and both before the
  // constructor adds the provider.
  FakeVendor vendor;
  TestService service;
  std::string alice = service.sign_in("13600000001");
  int64_t provider_id = 0;
};

// Markdown with a heading, bold text, math, a table and a code fence, so that cutting it into
// pieces is tested on every kind of block.
const std::string kAnswer =
    "# 西湖\n\n去**西湖**，公式 $e^{i\\pi}+1=0$。\n\n| 景点 | 时间 |\n|---|---|\n| 断桥 | 1 小时 |"
    "\n\n```python\nprint('湖')\n```\n";

// The answer cut into pieces anywhere, even inside a table row and a code fence.
std::vector<std::string> answer_events(const std::string& reasoning) {
  // Each reasoning character is three bytes, so substr(0, 3) of 先想想路线 is 先 and the rest is 想想路线.
  std::vector<std::string> events = {sse_reasoning(reasoning.substr(0, 3)),
                                     sse_reasoning(reasoning.substr(3))};
  // Cut between characters: the vendor's pieces are JSON strings, never half a character.
  size_t at = 0;
  while (at < kAnswer.size()) {
    // Pieces of nine bytes, extended past UTF-8 continuation bytes (10xxxxxx). The first piece is
    // "# 西湖\n": '#' and space, two 3-byte characters, then the newline at byte 8.
    size_t end = std::min(kAnswer.size(), at + 9);
    while (end < kAnswer.size() && (static_cast<unsigned char>(kAnswer[end]) & 0xC0) == 0x80) ++end;
    events.push_back(sse_text(kAnswer.substr(at, end - at)));
    at = end;
  }
  // The finish event carries the token counts 5 and 9.
  events.push_back(sse_finish("stop", 5, 9));
  events.push_back(kSseDone);
  return events;
}

TEST_F(ChatStream, TheFirstPieceLeavesBeforeTheVendorHasFinished) {
  add_fake_model(service, alice, "gpt-4o-mini");
  // The vendor holds for 5000ms after its first event. The callback records whether the vendor had
  // finished when the first text arrived, then releases it.
  vendor.stream(
      {{sse_text("你好"), sse_text("，世界"), sse_finish("stop"), kSseDone}, {}, 1, 5000ms});
  // Optional, so that only the first text line is recorded.
  std::optional<bool> vendor_done_at_first_text;
  const auto started = std::chrono::steady_clock::now();
  const StreamedReply reply = stream(add_chat(), "问候", [&](const Line& line) {
    if (line.code == '0' && !vendor_done_at_first_text) {
      vendor_done_at_first_text = vendor.stream_finished();
      vendor.release();
    }
    return true;
  });
  EXPECT_EQ(reply.http, 200);
  EXPECT_EQ(reply.content_type, "text/plain; charset=utf-8");
  ASSERT_TRUE(vendor_done_at_first_text.has_value()) << reply.text;
  EXPECT_FALSE(*vendor_done_at_first_text) << "the first piece waited for the whole answer";
  // Staying under 4s shows the reply did not wait out the 5000ms hold.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
  EXPECT_EQ(reply.texts(), "你好，世界");
  ASSERT_FALSE(reply.lines.empty());
  // A finished stream ends with the `d:` line.
  EXPECT_EQ(reply.lines.back().code, 'd') << reply.text;
  EXPECT_EQ(reply.lines.back().value["finishReason"], "stop");
  EXPECT_FALSE(reply.failure()) << reply.text;
}

// The same answer is fetched once as an envelope and once streamed. After removing ids and code
// ids, the final `reply` item must equal the envelope, and the stored rows must match.
TEST_F(ChatStream, TheEndIsTheEnvelopeFormsReplyAndStoresTheSameRows) {
  add_fake_model(service, alice, "gpt-4o-mini");
  const std::string reasoning = "先想想路线";

  const int64_t whole_chat = add_chat();
  // The title request is answered 行程; the chat request gets the whole answer with its reasoning as
  // a separate field.
  vendor.answer_with([&](const json& request) {
    if (request["messages"][0]["role"] == "system") return VendorAnswer{200, "行程", "", "", {}};
    return VendorAnswer{200, kAnswer, reasoning, "", {}};
  });
  const Reply whole =
      service.post("/api/vip/ai/chats", body(whole_chat, "杭州怎么玩", false), alice);
  ASSERT_EQ(whole.status(), 200) << whole.text;

  const int64_t streamed_chat = add_chat();
  vendor.stream({answer_events(reasoning)});
  const StreamedReply streamed = stream(streamed_chat, "杭州怎么玩");
  ASSERT_FALSE(streamed.failure()) << streamed.text;
  EXPECT_EQ(streamed.texts(), kAnswer);
  std::string reasoning_pieces;
  for (const json& piece : streamed.data("reasoning")) reasoning_pieces += piece.get<std::string>();
  EXPECT_EQ(reasoning_pieces, reasoning);
  // The HTML so far came along; the first one with the first piece.
  const auto snapshots = streamed.data("html");
  ASSERT_FALSE(snapshots.empty()) << streamed.text;
  // The first HTML snapshot comes with the first piece "# 西湖\n" and renders only the heading.
  EXPECT_EQ(snapshots.front(), "<h1>西湖</h1>");

  const auto reply = streamed.reply();
  ASSERT_TRUE(reply) << streamed.text;
  json expected = whole.body;
  json got = *reply;
  EXPECT_EQ(got["chat_id"], streamed_chat);
  // message_id, message_idx and chat_id differ by design, and code ids are random, so these are
  // removed from both sides before comparing.
  for (json* envelope : {&expected, &got}) {
    envelope->erase("message_id");
    envelope->erase("message_idx");
    envelope->erase("chat_id");
    (*envelope)["Result"] = without_code_ids((*envelope)["Result"].get<std::string>());
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got["new_title"], "行程");

  const json whole_rows = records(whole_chat);
  const json streamed_rows = records(streamed_chat);
  ASSERT_EQ(streamed_rows.size(), 2u) << streamed_rows.dump();
  ASSERT_EQ(whole_rows.size(), streamed_rows.size());
  for (size_t i = 0; i < whole_rows.size(); ++i) {
    EXPECT_EQ(comparable(streamed_rows[i]), comparable(whole_rows[i])) << i;
  }
  // The streamed envelope refers to the row that was actually stored.
  EXPECT_EQ(streamed_rows[1]["message_id"], (*reply)["message_id"]);
  EXPECT_EQ(streamed_rows[1]["message_html"], (*reply)["Result"]);
}

TEST_F(ChatStream, InlineReasoningIsNeverSentAsTheAnswer) {
  add_fake_model(service, alice, "gpt-4o-mini");
  // The think tags are split across events, so the tags must be recognized across piece boundaries
  // before any text is sent.
  vendor.stream({{sse_text("<thi"), sse_text("nk>想一"), sse_text("想</th"), sse_text("ink>\n答案"),
                  sse_text("是 42"), sse_finish("stop"), kSseDone}});
  const StreamedReply reply = stream(add_chat(), "问题");
  // The newline after </think> is sent as text, but the rendered Result starts at 答案.
  EXPECT_EQ(reply.texts(), "\n答案是 42");
  std::string reasoning;
  for (const json& piece : reply.data("reasoning")) reasoning += piece.get<std::string>();
  EXPECT_EQ(reasoning, "想一想");
  ASSERT_TRUE(reply.reply()) << reply.text;
  EXPECT_EQ((*reply.reply())["Result"], "<p>答案是 42</p>");
  EXPECT_EQ((*reply.reply())["ReasonContent"], "想一想");
}

TEST_F(ChatStream, AStreamBrokenMidAnswerKeepsWhatArrivedAsCutOff) {
  add_fake_model(service, alice, "gpt-4o-mini");
  // The fifth field is true, so the connection drops after the two events. What arrived is kept:
  // status 200, cut_off true, a cut-off note and no title, followed by a final `3:` line.
  vendor.stream({{sse_text("前半"), sse_text("句话")}, {}, static_cast<size_t>(-1), 10000ms, true});
  const int64_t chat_id = add_chat();
  const StreamedReply reply = stream(chat_id, "讲个故事");
  EXPECT_EQ(reply.texts(), "前半句话");
  const auto envelope = reply.reply();
  ASSERT_TRUE(envelope) << reply.text;
  EXPECT_EQ((*envelope)["Status"], 200);
  EXPECT_EQ((*envelope)["cut_off"], true);
  EXPECT_EQ((*envelope)["Result"], "<p>前半句话</p><p class=\"cut-off-note\">（回答已中断）</p>");
  EXPECT_FALSE(envelope->contains("new_title")) << "a cut-off answer names no conversation";
  ASSERT_TRUE(reply.failure()) << reply.text;
  EXPECT_EQ(reply.lines.back().code, '3');

  const json rows = records(chat_id);
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  EXPECT_EQ(rows[0]["role"], "user");
  EXPECT_EQ(rows[1]["message_html"], (*envelope)["Result"]);
}

// Forty events 100ms apart would take about four seconds. The reader hangs up after two 字, and the
// vendor must see the reader leave well before the end.
TEST_F(ChatStream, ALeavingReaderStopsTheVendorAndKeepsWhatArrived) {
  add_fake_model(service, alice, "gpt-4o-mini");
  std::vector<std::string> events;
  for (int i = 0; i < 40; ++i) events.push_back(sse_text("字"));
  events.push_back(sse_finish("stop"));
  events.push_back(kSseDone);
  vendor.stream({events, 100ms});
  const int64_t chat_id = add_chat();
  std::string seen;
  const auto started = std::chrono::steady_clock::now();
  stream(chat_id, "慢慢说", [&](const Line& line) {
    if (line.code == '0') seen += line.value.get<std::string>();
    // 字 is three bytes, so the reader keeps reading until six bytes of text have arrived, which is
    // two characters.
    return seen.size() < 2 * std::string("字").size();
  });
  // The whole answer would take four seconds.
  while (!vendor.stream_finished() && std::chrono::steady_clock::now() - started < 3s) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(vendor.stream_finished());
  EXPECT_TRUE(vendor.stream_left_by_reader()) << "the vendor call went on without a reader";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);

  // The cut-off answer is stored once the service has seen the reader go.
  json rows;
  // Storing happens after the reader leaves, so the rows are polled up to 100 times, 20ms apart.
  for (int tries = 0; tries < 100; ++tries) {
    rows = records(chat_id);
    if (rows.size() == 2) break;
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  const std::string html = rows[1]["message_html"];
  EXPECT_EQ(html.rfind("<p>字字", 0), 0u) << html;
  EXPECT_NE(html.find("（回答已中断）"), std::string::npos) << html;
}

// The model thinks without writing after its first piece: the service must not wait for the
// next one to learn that the reader left.
TEST_F(ChatStream, AReaderLeavingWhileTheVendorIsSilentStopsItAtOnce) {
  add_fake_model(service, alice, "gpt-4o-mini");
  // The vendor is silent for 8000ms after its first event, and the reader hangs up on that first
  // text.
  vendor.stream(
      {{sse_text("开头"), sse_text("结尾"), sse_finish("stop"), kSseDone}, {}, 1, 8000ms});
  const int64_t chat_id = add_chat();
  stream(chat_id, "想想再说", [](const Line& line) { return line.code != '0'; });
  const auto left = std::chrono::steady_clock::now();

  json rows;
  // Polls until the cut-off row is stored and the vendor call has ended. The 3s expectation after
  // it shows both happened during the silence.
  while (std::chrono::steady_clock::now() - left < 5s) {
    rows = records(chat_id);
    if (rows.size() == 2 && vendor.stream_finished()) break;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - left, 3s) << "waited for the vendor's next piece";
  EXPECT_TRUE(vendor.stream_left_by_reader()) << "the vendor call went on without a reader";
  ASSERT_EQ(rows.size(), 2u) << rows.dump();
  EXPECT_EQ(rows[1]["message_html"], "<p>开头</p><p class=\"cut-off-note\">（回答已中断）</p>");
}

// A question sent while the answer before it still runs (its reader just left, or is still
// reading elsewhere) stops that answer and is stored after it, in either form of the call.
TEST_F(ChatStream, ANewQuestionIsStoredAfterTheAnswerStillRunning) {
  add_fake_model(service, alice, "gpt-4o-mini");
  struct Case {
    std::string name;
    bool first_reader_leaves;
    bool second_streamed;
  };
  // Each case varies whether the first reader hangs up and whether the second question is
  // streamed.
  const std::vector<Case> cases = {
      {"reader left, streamed", true, true},
      {"reader still here, streamed", false, true},
      {"reader left, envelope", true, false},
  };
  for (const Case& c : cases) {
    vendor.stream(
        {{sse_text("开头"), sse_text("结尾"), sse_finish("stop"), kSseDone}, {}, 1, 8000ms});
    const int64_t chat_id = add_chat();
    // Fulfilled at the first text, or when the stream ends without any text, so the second
    // question goes out while the first answer still runs.
    std::promise<void> first_text;
    StreamedReply first;
    const auto started = std::chrono::steady_clock::now();
    std::thread reader([&] {
      bool told = false;
      first = stream(chat_id, "第一个问题", [&](const Line& line) {
        if (line.code == '0' && !told) {
          told = true;
          first_text.set_value();
          // When first_reader_leaves is true this returns false and hangs up. Otherwise the reader
          // stays to see how its answer ends.
          return !c.first_reader_leaves;
        }
        return true;
      });
      // Ensures the main thread never waits forever when no text came.
      if (!told) first_text.set_value();
    });
    first_text.get_future().wait();
    // The second answer comes whole and at once.
    vendor.stream({{sse_text("第二个回答"), sse_finish("stop"), kSseDone}});
    std::string second_html;
    if (c.second_streamed) {
      const StreamedReply second = stream(chat_id, "第二个问题");
      ASSERT_TRUE(second.reply()) << c.name << second.text;
      second_html = (*second.reply())["Result"];
    } else {
      const Reply second =
          service.post("/api/vip/ai/chats", body(chat_id, "第二个问题", false), alice);
      ASSERT_EQ(second.status(), 200) << c.name << second.text;
      second_html = second.body["Result"];
    }
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;

    const json rows = records(chat_id);
    // Four rows in order: question, cut-off answer, question, second answer. The new question is
    // stored after the answer it stopped.
    ASSERT_EQ(rows.size(), 4u) << c.name << rows.dump();
    const std::string cut_off = "<p>开头</p><p class=\"cut-off-note\">（回答已中断）</p>";
    EXPECT_EQ(rows[0]["role"], "user") << c.name;
    EXPECT_NE(rows[0]["message_html"].get<std::string>().find("第一个问题"), std::string::npos);
    EXPECT_EQ(rows[1]["message_html"], cut_off) << c.name;
    EXPECT_EQ(rows[2]["role"], "user") << c.name;
    EXPECT_NE(rows[2]["message_html"].get<std::string>().find("第二个问题"), std::string::npos);
    EXPECT_EQ(rows[3]["message_html"], second_html) << c.name;
    if (!c.first_reader_leaves) {
      // The first reader saw its answer end, stored as cut off, and why.
      ASSERT_TRUE(first.reply()) << first.text;
      EXPECT_EQ((*first.reply())["Result"], cut_off);
      EXPECT_EQ(first.failure(), "对话中有了新的提问，这个回答已停止") << first.text;
    }
  }
}

TEST_F(ChatStream, ALeavingReaderBeforeAnyTextStoresOnlyTheQuestion) {
  add_fake_model(service, alice, "gpt-4o-mini");
  // A keep-alive comment comes first, and the real text is delayed 300ms, long after the client's
  // 100ms read time-out.
  vendor.stream({{": keep-alive\n\n", sse_text("迟到的字"), sse_finish("stop"), kSseDone}, 300ms});
  const int64_t chat_id = add_chat();
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(0, 100000);  // gives up before the first piece
  client.Post("/api/vip/ai/chats", {{"Authorization", "Bearer " + alice}, {"deviceid", "d"}},
              body(chat_id, "在吗", true).dump(), "application/json");
  const auto started = std::chrono::steady_clock::now();
  while (!vendor.stream_finished() && std::chrono::steady_clock::now() - started < 3s) {
    std::this_thread::sleep_for(20ms);
  }
  // A short pause after the vendor finishes, so a late write would already show in the rows.
  std::this_thread::sleep_for(100ms);
  const json rows = records(chat_id);
  // A reader that left before any text leaves no answer row, only the question.
  ASSERT_EQ(rows.size(), 1u) << rows.dump();
  EXPECT_EQ(rows[0]["role"], "user");
}

// Each refusal is the envelope form's sentence as a `3:` line, and the question stays stored
// wherever the envelope form stores it.
TEST_F(ChatStream, FailuresAreTheEnvelopeFormsSentences) {
  struct Case {
    std::string name;
    std::function<void()> set_up;
    size_t stored_rows;  // in a new conversation, after the call
  };
  // The set-ups build on each other and run in this order. The first case has no model, the second
  // deletes the provider then adds the model, and the third adds a provider again whose key is
  // refused.
  const std::vector<Case> cases = {
      {"no such model", [] {}, 1},
      {"model without a provider",
       [&] {
         ASSERT_EQ(
             service.post(kChat + "delete_provider", json{{"provider_id", provider_id}}, alice)
                 .status(),
             200);
         add_fake_model(service, alice, "gpt-4o-mini");
       },
       1},
      {"key refused",
       [&] {
         add_fake_provider(service, alice, vendor.base_url());
         vendor.answer({401, "", "", "Incorrect API key", {}});
         // Both forms of the call are refused with 401: answer() for the envelope form and
         // stream() for the streamed one.
         vendor.stream({{R"({"error":{"message":"Incorrect API key"}})"},
                        {},
                        static_cast<size_t>(-1),
                        10000ms,
                        false,
                        401});
       },
       1},
  };
  for (const Case& c : cases) {
    c.set_up();
    const int64_t whole_chat = add_chat();
    const Reply whole = service.post("/api/vip/ai/chats", body(whole_chat, "你好", false), alice);
    ASSERT_NE(whole.status(), 200) << c.name << whole.text;

    const int64_t streamed_chat = add_chat();
    const StreamedReply streamed = stream(streamed_chat, "你好");
    // A streamed failure is still HTTP 200, carrying exactly one line whose sentence equals the
    // envelope form's message.
    EXPECT_EQ(streamed.http, 200) << c.name;
    ASSERT_EQ(streamed.lines.size(), 1u) << c.name << streamed.text;
    EXPECT_EQ(streamed.failure(), whole.message()) << c.name;
    EXPECT_EQ(records(streamed_chat).size(), c.stored_rows) << c.name;
    EXPECT_EQ(records(whole_chat).size(), c.stored_rows) << c.name;
  }
}

TEST_F(ChatStream, BadRequestsAndOtherUsersConversationsAreRefusedInTheStream) {
  add_fake_model(service, alice, "gpt-4o-mini");
  const std::string bob = service.sign_in("13600000002");
  httplib::Client client("127.0.0.1", service.port());
  const int64_t chat_id = add_chat();
  // An empty message list, and alice's conversation asked for with bob's token.
  const std::vector<std::pair<std::string, json>> cases = {
      {"no messages", {{"stream", true}, {"chat_id", chat_id}, {"messages", json::array()}}},
      {"someone else's conversation", body(chat_id, "你好", true)},
  };
  for (const auto& [name, request] : cases) {
    // Only the second case uses bob's token, on a conversation that belongs to alice.
    const std::string& token = name == "someone else's conversation" ? bob : alice;
    const auto result =
        client.Post("/api/vip/ai/chats", {{"Authorization", "Bearer " + token}, {"deviceid", "d"}},
                    request.dump(), "application/json");
    ASSERT_TRUE(result) << name;
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8") << name;
    // Even these refusals come as a text/plain stream starting with a `3:` line.
    EXPECT_EQ(result->body.rfind("3:\"", 0), 0u) << name << result->body;
  }
  // Neither refusal reaches the vendor or stores a row.
  EXPECT_TRUE(vendor.chat_requests().empty());
  EXPECT_TRUE(records(chat_id).empty());
}

}  // namespace
}  // namespace tessaro::service::testing
