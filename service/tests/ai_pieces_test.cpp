// The pure pieces of the chat call: reasoning split, the user's turn (text, images, PDFs),
// content flattening for string-only vendors, vendor error messages.
#include <gtest/gtest.h>
#include <sodium.h>

#include "ai/data_url.hpp"
#include "ai/openai_client.hpp"
#include "ai/pdf_text.hpp"
#include "ai/reasoning_split.hpp"
#include "ai/user_turn.hpp"
#include "ai/vendor.hpp"
#include "ai_pdf_fixture.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

// Encodes raw bytes as standard base64 with libsodium, used to build data URLs for test
// attachments.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_ENCODED_LEN counts a terminating NUL, which is dropped here. For example, 3
  // bytes give 4 characters plus the NUL, sized 5, then cut to 4.
  out.resize(out.size() - 1);
  return out;
}

TEST(ReasoningSplit, SeparateFieldInlineThinkAndPlainAnswers) {
  // The cases show both parts trimmed. A think tag counts only at the start, after leading
  // whitespace. An unclosed tag makes the rest reasoning with an empty answer. When both forms
  // appear, the separate field comes first, joined to the inline part by a blank line.
  const struct {
    const char* name;
    const char* content;
    const char* field;
    const char* reasoning;
    const char* answer;
  } cases[] = {
      {"plain", "  答案  ", "", "", "答案"},
      {"separate field", "答案", "  先想一想 ", "先想一想", "答案"},
      {"inline think", "\n<think>\n推理过程\n</think>\n\n答案", "", "推理过程", "答案"},
      {"empty think", "<think>\n\n</think>答案", "", "", "答案"},
      {"unclosed think", "<think>想到一半", "", "想到一半", ""},
      {"think not at start", "答案里提到 <think> 标签", "", "", "答案里提到 <think> 标签"},
      {"both forms", "<think>内联</think>答案", "字段", "字段\n\n内联", "答案"},
  };
  for (const auto& c : cases) {
    const SplitAnswer split = split_reasoning(c.content, c.field);
    EXPECT_EQ(split.reasoning, c.reasoning) << c.name;
    EXPECT_EQ(split.answer, c.answer) << c.name;
  }
}

TEST(UserTurn, TextIsUnescapedForTheModelAndEscapedAgainForTheBubble) {
  // Two user messages: the result comes from the later one. Its text arrives entity-escaped.
  const json messages = json::array(
      {{{"role", "user"}, {"content", "旧的"}},
       {{"role", "user"},
        {"content",
         {{{"type", "text"}, {"text", "a &lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;\n第二行"}}}}}});
  const auto read = read_user_turn(messages);
  // read_user_turn returns a variant: a UserTurn on success, otherwise a string giving the reason.
  ASSERT_TRUE(std::holds_alternative<UserTurn>(read));
  const UserTurn& turn = std::get<UserTurn>(read);
  // read_user_turn unescapes the text for the model, and the parts array carries the same
  // unescaped text.
  EXPECT_EQ(turn.text, "a <b> & \"c\" 'd'\n第二行");
  EXPECT_EQ(turn.parts, json::parse(R"([{"type":"text","text":"a <b> & \"c\" 'd'\n第二行"}])"));
  // user_turn_html escapes again and turns each newline into <br>.
  EXPECT_EQ(user_turn_html(turn), "a &lt;b&gt; &amp; &quot;c&quot; &#39;d&#39;<br>第二行");
}

TEST(UserTurn, ImagesPassAsTheyAreAndPdfsBecomeText) {
  const std::string image = "data:image/png;base64,iVBORw0KGgo=";
  const std::string pdf =
      "data:application/pdf;base64," + base64(testing::make_pdf({"Quarterly report", "Page two"}));
  const json messages = json::array({{{"role", "user"},
                                      {"content",
                                       {{{"type", "text"}, {"text", "看看这些"}},
                                        {{"type", "image_url"}, {"image_url", {{"url", image}}}},
                                        {{"type", "image_url"}, {"image_url", {{"url", pdf}}}}}}}});
  const auto read = read_user_turn(messages);
  // On failure, the reason string is printed with the assertion.
  ASSERT_TRUE(std::holds_alternative<UserTurn>(read)) << std::get<std::string>(read);
  const UserTurn& turn = std::get<UserTurn>(read);
  // Parts keep their order: text, image unchanged, then the PDF replaced by a text part holding
  // its page count and each page's line.
  ASSERT_EQ(turn.parts.size(), 3u);
  EXPECT_EQ(turn.parts[1]["image_url"]["url"], image);
  EXPECT_EQ(turn.parts[2]["type"], "text");
  const std::string pdf_text = turn.parts[2]["text"];
  EXPECT_NE(pdf_text.find("共 2 页"), std::string::npos) << pdf_text;
  EXPECT_NE(pdf_text.find("Quarterly report"), std::string::npos) << pdf_text;
  EXPECT_NE(pdf_text.find("Page two"), std::string::npos) << pdf_text;

  const std::string html = user_turn_html(turn);
  EXPECT_NE(html.find("<img class=\"message-image\" src=\"" + image + "\""), std::string::npos);
  // The PDF shows as a chip with its page count, and its data URL is kept out of the bubble HTML.
  EXPECT_NE(html.find("<span class=\"file-chip\">📄 PDF 文件（2 页）</span>"), std::string::npos);
  EXPECT_EQ(html.find("application/pdf"), std::string::npos);  // the chip carries no data
}

TEST(UserTurn, BadInputIsRefusedWithAReason) {
  // Has a PDF header but no PDF structure, so text extraction fails.
  const std::string broken_pdf = "data:application/pdf;base64," + base64("%PDF-1.4 not really");
  const struct {
    const char* name;
    json messages;
    const char* reason_part;
  } cases[] = {
      {"no messages", json::array(), "messages"},
      {"no user message", json::array({{{"role", "assistant"}, {"content", "x"}}}), "用户消息"},
      {"only blanks", json::array({{{"role", "user"}, {"content", "  \n "}}}), "不能为空"},
      {"number content", json::array({{{"role", "user"}, {"content", 5}}}), "content"},
      {"unknown part", json::array({{{"role", "user"}, {"content", {{{"type", "audio"}}}}}}),
       "audio"},
      {"damaged pdf",
       json::array(
           {{{"role", "user"},
             {"content", {{{"type", "image_url"}, {"image_url", {{"url", broken_pdf}}}}}}}}),
       "PDF"},
      {"other file type",
       json::array({{{"role", "user"},
                     {"content",
                      {{{"type", "image_url"},
                        {"image_url", {{"url", "data:text/plain;base64,aGk="}}}}}}}}),
       "text/plain"},
  };
  // Every case must be refused, with a reason containing a word that names the problem, such as
  // the unknown part type or the MIME type.
  for (const auto& c : cases) {
    const auto read = read_user_turn(c.messages);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.name;
    EXPECT_NE(std::get<std::string>(read).find(c.reason_part), std::string::npos)
        << c.name << ": " << std::get<std::string>(read);
  }
}

TEST(PdfText, DamagedOrNonPdfBytesGiveNothing) {
  // Bytes that are not a PDF give the unreadable failure.
  EXPECT_EQ(std::get<PdfFailure>(extract_pdf_text("hello")), PdfFailure::unreadable);
  std::string cut = testing::make_pdf({"text"});
  // Keeps only the first third of a valid PDF.
  cut.resize(cut.size() / 3);
  const auto partial = extract_pdf_text(cut);
  // A truncated file may still open with its pages rebuilt, but never with foreign text.
  if (const auto* read = std::get_if<PdfText>(&partial)) {
    // Finding "endobj" would mean raw file syntax leaked into the page text.
    EXPECT_EQ(read->text.find("endobj"), std::string::npos);
  }
}

TEST(ContentForm, StringOnlyVendorsGetTheTextWithANoteForImages) {
  const json parts = json::parse(
      R"([{"type":"text","text":"第一段"},{"type":"image_url","image_url":{"url":"data:image/png;base64,AA=="}},{"type":"text","text":"第二段"}])");
  VendorEndpoint arrays;
  // A default VendorEndpoint accepts content arrays, so the parts pass unchanged.
  EXPECT_EQ(content_for(arrays, parts), parts);
  VendorEndpoint strings;
  strings.content_array = false;
  const json flat = content_for(strings, parts);
  ASSERT_TRUE(flat.is_string());
  // With content_array off, text parts are joined by a blank line and images are replaced by a
  // note giving their count (1 here).
  EXPECT_EQ(flat.get<std::string>(),
            "第一段\n\n第二段\n\n（附带的 1 张图片未发送：该服务商只接受文字消息）");
  // Content that is already a string passes unchanged.
  EXPECT_EQ(content_for(strings, json("纯文本")), json("纯文本"));
}

TEST(VendorAddress, BaseUrlRules) {
  const struct {
    const char* base;
    const char* url;
  } cases[] = {
      {"", "https://api.openai.com/v1/chat/completions"},
      {"  https://api.deepseek.com/ ", "https://api.deepseek.com/chat/completions"},
      {"https://x.example/v1/chat/completions", "https://x.example/v1/chat/completions"},
      {"http://127.0.0.1:11434/v1//", "http://127.0.0.1:11434/v1/chat/completions"},
  };
  // An empty base gives the OpenAI default. Surrounding spaces and trailing slashes are trimmed
  // before the path is appended, and a base already ending in the path is used as it is.
  for (const auto& c : cases) {
    VendorEndpoint endpoint;
    endpoint.base_url = c.base;
    EXPECT_EQ(vendor_url(endpoint, "/chat/completions"), c.url) << c.base;
  }
  EXPECT_EQ(url_host("https://api.openai.com/v1/x"), "api.openai.com");
}

TEST(VendorErrors, EachKindReadsAsItsOwnChineseMessage) {
  // describe maps each Kind to its own message, naming the host in parentheses when it is given
  // and adding the HTTP status and the vendor's text where they apply.
  VendorError refused{VendorError::Kind::key_refused, 401, "Incorrect API key", "api.x.com"};
  EXPECT_EQ(describe(refused),
            "模型服务商（api.x.com）拒绝了 API 密钥（HTTP 401），请在模型配置页面检查服务商的密钥："
            "Incorrect API key");
  VendorError slow{VendorError::Kind::timed_out, 0, "", "api.x.com"};
  EXPECT_EQ(describe(slow), "模型服务商（api.x.com）响应超时，请稍后重试");
  VendorError down{VendorError::Kind::unreachable, 0, "Connection refused", "api.x.com"};
  EXPECT_EQ(describe(down),
            "无法连接模型服务商（api.x.com），请检查网络和服务商地址（Connection refused）");
  VendorError other{VendorError::Kind::vendor_error, 429, "Rate limit reached", ""};
  // With an empty host, the message leaves the host out.
  EXPECT_EQ(describe(other), "模型服务商返回错误（HTTP 429）：Rate limit reached");
}

}  // namespace
}  // namespace tessaro::service::ai
