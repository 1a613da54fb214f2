// The pure pieces of streamed answers: the vendor's server-sent events read however the bytes
// were cut, and the line stream written for the editor's assistant.
#include <gtest/gtest.h>

#include "ai/line_stream.hpp"
#include "ai/vendor_stream.hpp"
#include "ai_fake_vendor.hpp"

namespace tessaro::service::ai {
namespace {

using testing::sse_finish;
using testing::sse_text;

// What one complete read of a body gives: the text pieces joined in order, the finish reason and
// usage as the reader holds them once finished, and the kind of the first error met.
struct Read {
  std::string text;  // the pieces joined
  std::optional<std::string> finish_reason;
  std::optional<StreamUsage> usage;
  // Only the first error is kept (see take below), so a step after a failure cannot replace the
  // kind the cases expect.
  std::optional<VendorError::Kind> error;
};

// The whole body fed in the given pieces, then finished.
Read read_in_pieces(const std::vector<std::string_view>& pieces) {
  VendorStreamReader reader;
  Read read;
  // Each step may carry several text pieces and at most one error; the texts are appended as they
  // come and an error is recorded only if none was seen before.
  const auto take = [&](VendorStreamReader::Step step) {
    for (const auto& text : step.texts) read.text += text;
    if (step.error && !read.error) read.error = step.error->kind;
  };
  for (const auto piece : pieces) take(reader.feed(piece));
  // finish runs after every piece, so a last event with no closing blank line still counts and a
  // body that simply stops is judged; the finish reason and usage are read from the reader only
  // after that.
  take(reader.finish());
  read.finish_reason = reader.finish_reason();
  read.usage = reader.usage();
  return read;
}

// Reads one body every way it can be cut: whole, in two at each byte, and byte by byte. A body of
// n bytes gives n + 1 reads, so "abc" gives {"abc"}, {"a","bc"}, {"ab","c"} and {"a","b","c"}; an
// empty body gives two, one feeding an empty piece and one feeding nothing.
std::vector<Read> every_cutting(const std::string& body) {
  std::vector<Read> reads;
  reads.push_back(read_in_pieces({body}));
  for (size_t cut = 1; cut < body.size(); ++cut) {
    // Cuts fall at every byte, so they split the multi-byte characters of the Chinese text and the
    // emoji, the "\r\n" pairs and the "data:" prefixes; the views point into body, which outlives
    // each read.
    const std::string_view whole(body);
    reads.push_back(read_in_pieces({whole.substr(0, cut), whole.substr(cut)}));
  }
  std::vector<std::string_view> bytes;
  for (size_t at = 0; at < body.size(); ++at) bytes.push_back(std::string_view(body).substr(at, 1));
  reads.push_back(read_in_pieces(bytes));
  return reads;
}

// Puts a carriage return before each line feed, so "a\n\n" becomes "a\r\n\r\n".
std::string crlf(std::string text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(VendorStream, ReadsTheSameAnswerHoweverTheBytesAreCut) {
  // The finishing chunk carries 12 prompt and 3 completion tokens, the numbers checked after the
  // loop.
  const std::string answer_events = sse_text("你好，") + sse_text("世界 🌍") + sse_text("!") +
                                    sse_finish("stop", 12, 3) + testing::kSseDone;
  struct Case {
    const char* name;
    std::string body;
    std::string text;
    std::optional<std::string> finish_reason;
    // Per case only whether usage arrived is compared; the counts themselves are checked once
    // below.
    bool usage;
  };
  // The last two cases mark the edges: a finishing chunk alone ends the stream without [DONE], and
  // [DONE] alone ends it without a finish reason and without error, while the event after it
  // yields no text.
  const std::vector<Case> cases = {
      {"line feeds", answer_events, "你好，世界 🌍!", "stop", true},
      {"CRLF line ends", crlf(answer_events), "你好，世界 🌍!", "stop", true},
      {"comments, event names and a role chunk",
       ": keep-alive\n\nevent: message\nid: 7\n" + sse_text("") +
           "data: {\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\"}}]}\n\n" +
           sse_text("甲") + sse_finish("length") + testing::kSseDone,
       "甲", "length", false},
      {"no [DONE] after the finishing chunk", sse_text("乙") + sse_finish("stop"), "乙", "stop",
       false},
      {"last event without its empty line",
       sse_text("丙") + "data: " + sse_finish("stop").substr(6, sse_finish("stop").size() - 8),
       "丙", "stop", false},
      {"usage in a chunk of its own after the finish",
       sse_text("丁") + sse_finish("stop") +
           "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":5,\"completion_tokens\":1}}\n\n" +
           testing::kSseDone,
       "丁", "stop", true},
      {"a vendor that ignored stream and sent one completion",
       R"({"choices":[{"index":0,"message":{"role":"assistant","content":"整段回答"},"finish_reason":"stop"}]})",
       "整段回答", "stop", false},
      {"nothing after [DONE] is read", sse_text("戊") + testing::kSseDone + sse_text("不该出现"),
       "戊", std::nullopt, false},
  };
  // ASSERT stops at the first cutting that differs, so one broken case does not print a failure
  // for every one of its many cuts.
  for (const Case& c : cases) {
    for (const Read& read : every_cutting(c.body)) {
      ASSERT_FALSE(read.error) << c.name;
      ASSERT_EQ(read.text, c.text) << c.name;
      ASSERT_EQ(read.finish_reason, c.finish_reason) << c.name;
      ASSERT_EQ(read.usage.has_value(), c.usage) << c.name;
    }
  }
  // The token counts do not depend on cutting, so one whole-body read checks them.
  const Read read = read_in_pieces({answer_events});
  EXPECT_EQ(read.usage->prompt_tokens, 12);
  EXPECT_EQ(read.usage->completion_tokens, 3);
}

TEST(VendorStream, BrokenStreamsAreFailuresWithTheTextSoFar) {
  struct Case {
    const char* name;
    std::string body;
    std::string text_before;
    VendorError::Kind kind;
  };
  // Text before the failure is still delivered, but nothing after it: in the not-JSON case the
  // later "后" and the finishing chunk never reach the text. A body that is neither events nor a
  // single completion, like the HTML page, is a bad reply.
  const std::vector<Case> cases = {
      {"ends without finishing", sse_text("一半"), "一半", VendorError::Kind::bad_reply},
      {"empty body", "", "", VendorError::Kind::bad_reply},
      {"an event that is not JSON",
       sse_text("前") + "data: {\"choices\": [ not json\n\n" + sse_text("后") + sse_finish("stop"),
       "前", VendorError::Kind::bad_reply},
      {"content that is not text",
       sse_text("前") + "data: {\"choices\":[{\"delta\":{\"content\":5}}]}\n\n", "前",
       VendorError::Kind::bad_reply},
      {"an event without choices", "data: {\"id\":\"x\"}\n\n", "", VendorError::Kind::bad_reply},
      {"the vendor's error mid-stream",
       sse_text("前") + "data: {\"error\":{\"message\":\"overloaded\"}}\n\n", "前",
       VendorError::Kind::vendor_error},
      {"an HTML page", "<html><body>502 Bad Gateway</body></html>", "",
       VendorError::Kind::bad_reply},
  };
  for (const Case& c : cases) {
    for (const Read& read : every_cutting(c.body)) {
      ASSERT_EQ(read.error, c.kind) << c.name;
      ASSERT_EQ(read.text, c.text_before) << c.name;
    }
  }
  // The vendor's own message reaches the step that holds the error, without waiting for finish.
  const auto step = VendorStreamReader().feed("data: {\"error\":{\"message\":\"overloaded\"}}\n\n");
  ASSERT_TRUE(step.error);
  EXPECT_EQ(step.error->detail, "overloaded");
}

// Data lines of one event are joined with a line feed, and "data:two" without a space reads the
// same as with one; an event is returned only when its blank line arrives, so "three" waits for
// the next feed, and finish then has nothing left to give.
TEST(VendorStream, SseReaderJoinsDataLinesOfOneEvent) {
  SseReader reader;
  EXPECT_EQ(reader.feed("data: one\ndata:two\n\ndata: three\n"),
            (std::vector<std::string>{"one\ntwo"}));
  EXPECT_EQ(reader.feed("\n"), (std::vector<std::string>{"three"}));
  EXPECT_EQ(reader.finish(), std::nullopt);
}

TEST(LineStream, WritesOneJsonValuePerLine) {
  struct Case {
    std::string line;
    std::string expected;
  };
  // Each line is a prefix and one JSON value: "0:" for text, "d:" for the finish, "3:" for an
  // error. Quotes, line breaks, backslashes and control characters are escaped; the cut-off UTF-8
  // sequence becomes the replacement character; usage keys come out in name order, not in
  // LineUsage's order, and are left out when there is no usage.
  const std::vector<Case> cases = {
      {text_line("你好"), "0:\"你好\"\n"},
      {text_line("a \"quote\"\nand a line\\"), "0:\"a \\\"quote\\\"\\nand a line\\\\\"\n"},
      {text_line(""), "0:\"\"\n"},
      {text_line("\x01"), "0:\"\\u0001\"\n"},
      {text_line("bad \xE4\xBD byte"), "0:\"bad \xEF\xBF\xBD byte\"\n"},
      {finish_line("stop", LineUsage{12, 3}),
       "d:{\"finishReason\":\"stop\",\"usage\":{\"completionTokens\":3,\"promptTokens\":12}}\n"},
      {finish_line("length", std::nullopt), "d:{\"finishReason\":\"length\"}\n"},
      {error_line("模型服务商响应超时"), "3:\"模型服务商响应超时\"\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.line, c.expected);
}

}  // namespace
}  // namespace tessaro::service::ai
