// Notes attached to a chat message: their Markdown, the budget they share, and the chat call
// that reads them from the asking user's documents, streamed and not.
#include "ai/document_context.hpp"
#include "ai/document_markdown.hpp"
#include "ai/utf8_text.hpp"
#include "ai_harness.hpp"
#include "conversations/conversation_json.hpp"

namespace tessaro::service::testing {
namespace {

using nlohmann::json;

// A text leaf: the marks object (bold, italic, code and the like) becomes the leaf itself, with
// "text" added to it.
json leaf(const std::string& text, json marks = json::object()) {
  marks["text"] = text;
  return marks;
}
// Any extra fields, such as list style, indent or lang, go on the same object as type and
// children.
json block(const std::string& type, json children, json fields = json::object()) {
  fields["type"] = type;
  fields["children"] = std::move(children);
  return fields;
}
json paragraph(const std::string& text, json fields = json::object()) {
  return block("p", json::array({leaf(text)}), std::move(fields));
}

TEST(DocumentMarkdown, BlocksBecomeMarkdown) {
  struct Case {
    const char* what;
    json content;
    std::string markdown;
  };
  // cell_a's text holds a pipe, which the table case expects to come out escaped as "\\|".
  const json cell_a = block("td", json::array({paragraph("a|b")}));
  const json cell_b = block("td", json::array({paragraph("2")}));
  // What the cases pin down: indent 1 is a top-level list item and each further level adds four
  // spaces, and numbering counts up from listStart. A plain paragraph after a list is set off by a
  // blank line. A code fence grows past the longest backtick run inside, and lang "text" gives a
  // bare fence. Unknown blocks yield their text, while toc and whitespace-only paragraphs vanish.
  // Stored HTML yields its text without the script, and a lone object yields an empty string.
  const std::vector<Case> cases = {
      {"headings and a paragraph",
       json::array({block("h1", json::array({leaf("标题")})), paragraph("正文"),
                    block("h3", json::array({leaf("小节")}))}),
       "# 标题\n\n正文\n\n### 小节\n"},
      {"marks keep their spaces outside",
       json::array({block(
           "p", json::array({leaf("说 "), leaf("重点 ", {{"bold", true}}),
                             leaf("斜", {{"italic", true}}), leaf("a`b", {{"code", true}})}))}),
       "说 **重点** *斜*``a`b``\n"},
      {"bulleted, numbered and to-do lists with indents",
       json::array({paragraph("一", {{"listStyleType", "disc"}, {"indent", 1}}),
                    paragraph("甲", {{"listStyleType", "decimal"}, {"indent", 2}}),
                    paragraph("乙", {{"listStyleType", "decimal"}, {"indent", 2}}),
                    paragraph("二", {{"listStyleType", "disc"}, {"indent", 1}}),
                    paragraph("完成", {{"listStyleType", "todo"}, {"checked", true}}),
                    paragraph("未完成", {{"listStyleType", "todo"}}), paragraph("之后")}),
       "- 一\n    1. 甲\n    2. 乙\n- 二\n- [x] 完成\n- [ ] 未完成\n\n之后\n"},
      {"a numbered list keeps its start",
       json::array({paragraph("五", {{"listStyleType", "decimal"}, {"listStart", 5}}),
                    paragraph("六", {{"listStyleType", "decimal"}})}),
       "5. 五\n6. 六\n"},
      {"code with its language, fenced past backticks inside",
       json::array(
           {block("code_block",
                  json::array({block("code_line", json::array({leaf("x = 1")})),
                               block("code_line", json::array({leaf("s = '```'")}))}),
                  {{"lang", "python"}}),
            block("code_block", json::array({block("code_line", json::array({leaf("纯文本")}))}),
                  {{"lang", "text"}})}),
       "````python\nx = 1\ns = '```'\n````\n\n```\n纯文本\n```\n"},
      {"a table with a header row and a pipe escaped",
       json::array({block(
           "table",
           json::array({block("tr", json::array({block("th", json::array({paragraph("名")})),
                                                 block("th", json::array({paragraph("数")}))})),
                        block("tr", json::array({cell_a, cell_b}))}))}),
       "| 名 | 数 |\n| --- | --- |\n| a\\|b | 2 |\n"},
      {"math as the TeX it was written as",
       json::array(
           {block("p", json::array({leaf("质能 "), block("inline_equation", json::array({leaf("")}),
                                                         {{"texExpression", "E=mc^2"}})})),
            block("equation", json::array({leaf("")}), {{"texExpression", "\\int_0^1 x\\,dx"}})}),
       "质能 $E=mc^2$\n\n$$\n\\int_0^1 x\\,dx\n$$\n"},
      {"links, quotes, rules and images",
       json::array({block("p", json::array({block("a", json::array({leaf("官网")}),
                                                  {{"url", "https://example.com"}})})),
                    block("blockquote", json::array({leaf("引用")})),
                    block("hr", json::array({leaf("")})),
                    block("img", json::array({leaf("")}), {{"url", "https://example.com/a.png"}})}),
       "[官网](https://example.com)\n\n> 引用\n\n---\n\n[图片](https://example.com/a.png)\n"},
      {"unknown blocks give their text, containers their blocks",
       json::array(
           {block("excalidraw_like", json::array({leaf("画里的字")})),
            block("toggle", json::array({leaf("折叠标题")})),
            block("column_group", json::array({block("column", json::array({paragraph("左栏")})),
                                               block("column", json::array({paragraph("右栏")}))})),
            block("toc", json::array({leaf("")})), paragraph("   ")}),
       "画里的字\n\n折叠标题\n\n左栏\n\n右栏\n"},
      {"pasted nested lists",
       json::array({block(
           "ul",
           json::array({block(
               "li", json::array({paragraph("外"),
                                  block("ol", json::array({block(
                                                  "li", json::array({paragraph("内")}))}))}))}))}),
       "- 外\n    1. 内\n"},
      {"a document still stored as HTML gives its text",
       json("<h1>旧</h1><p>文档<script>alert(1)</script></p>"), "旧\n文档\n"},
      {"nothing usable", json::object({{"type", "p"}}), ""},
  };
  // c.what labels each failing case, since all cases share one loop.
  for (const Case& c : cases) {
    EXPECT_EQ(ai::document_markdown(c.content), c.markdown) << c.what;
  }
}

// The three fields are id, name and the Markdown already produced.
ai::AttachedDocument note(int64_t id, const std::string& name, const std::string& markdown) {
  return {id, name, markdown};
}

// Budget 1000 covers both notes. The empty name is shown as 「无标题」 and the empty note gets a
// placeholder line, and no budget notice is added when nothing is cut.
TEST(DocumentContext, NotesWithinTheBudgetGoWholeWithoutANotice) {
  const std::string text =
      ai::document_context_text({note(1, "计划", "# 计划\n\n- 买票\n"), note(2, "", "")}, 1000);
  EXPECT_NE(text.find("笔记「计划」"), std::string::npos) << text;
  EXPECT_NE(text.find("# 计划\n\n- 买票\n"), std::string::npos) << text;
  EXPECT_NE(text.find("笔记「无标题」"), std::string::npos) << text;
  EXPECT_NE(text.find("（这篇笔记是空的）"), std::string::npos) << text;
  EXPECT_EQ(text.find("预算"), std::string::npos) << text;
}

// The budget is counted in UTF-8 characters, not bytes, since utf8_prefix cuts at 100 and 101
// characters. With 105 characters to share, the 5-character note goes whole and the 500-character
// one is cut at 100. The cut text is followed by a newline, then a notice giving the total of 500
// and the 100 kept.
TEST(DocumentContext, ALongNoteIsCutWithANoticeAndShortOnesStayWhole) {
  std::string long_text;
  for (int i = 0; i < 500; ++i) long_text += "长";
  const std::string short_text = "短笔记全文";
  const std::string text =
      ai::document_context_text({note(1, "长文", long_text), note(2, "短文", short_text)}, 105);
  // The short note takes its 5 characters; the long one gets the other 100.
  EXPECT_NE(text.find(short_text), std::string::npos) << text;
  EXPECT_NE(text.find(ai::utf8_prefix(long_text, 100) + "\n……（笔记「长文」共 500 字"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(ai::utf8_prefix(long_text, 101)), std::string::npos) << text;
  EXPECT_NE(text.find("只附上前 100 字"), std::string::npos) << text;
}

// Neither 300-character note fits half of 200, so each is cut to exactly 100.
TEST(DocumentContext, TwoLongNotesShareTheBudgetEvenly) {
  const std::string a(300, 'a');
  const std::string b(300, 'b');
  const std::string text = ai::document_context_text({note(1, "A", a), note(2, "B", b)}, 200);
  EXPECT_NE(text.find(std::string(100, 'a') + "\n……"), std::string::npos) << text;
  EXPECT_NE(text.find(std::string(100, 'b') + "\n……"), std::string::npos) << text;
  EXPECT_EQ(text.find(std::string(101, 'a')), std::string::npos) << text;
}

// Built on AiHarness, whose documents store, fake vendor, users, budget and chat, new_chat and
// stored helpers these tests use directly.
class AttachedNotes : public AiHarness {
 protected:
  // Creates the note, then saves its content as serialized JSON. It returns 0 if creation failed,
  // and only attempts the save when an id exists.
  int64_t add_note(int64_t user, const std::string& name, const json& content) {
    const auto id = documents->create(user, {name, "default", 0}, 1000);
    EXPECT_TRUE(id.has_value());
    if (id) EXPECT_TRUE(documents->save_content(user, *id, content.dump(), 1));
    return id.value_or(0);
  }

  // Builds the content parts of one user message. An empty text adds no text part, so a question
  // can consist of notes alone; each id becomes its own document part, repeats included.
  static json question(const std::string& text, const std::vector<int64_t>& ids) {
    json parts = json::array();
    if (!text.empty()) parts.push_back({{"type", "text"}, {"text", text}});
    for (int64_t id : ids) parts.push_back({{"type", "document"}, {"document_id", id}});
    return parts;
  }

  // The new user message the vendor received last.
  json sent_question() {
    const auto requests = vendor.chat_requests();
    EXPECT_FALSE(requests.empty());
    // Returning null instead of calling back() on an empty list keeps the failure in the calling
    // test's checks.
    if (requests.empty()) return json();
    return requests.back().body["messages"].back();
  }
};

// The vendor receives the notes' Markdown as a text part ahead of the question. The stored user
// message keeps only the note's id and name, and the answer record has no attached_documents key
// at all.
TEST_F(AttachedNotes, TheNotesMarkdownGoesAheadOfTheQuestionAndOnlyTheirNamesAreStored) {
  vendor.answer({200, "好的", "", "", {}});
  const int64_t plan = add_note(alice, "旅行计划",
                                json::array({block("h2", json::array({leaf("杭州")})),
                                             paragraph("西湖", {{"listStyleType", "disc"}})}));
  const int64_t chat_id = new_chat(alice, "已命名");
  const service::Reply reply = chat(alice, chat_id, question("总结一下", {plan}));
  ASSERT_EQ(reply.status, 200) << reply.message;

  const json sent = sent_question();
  EXPECT_EQ(sent["role"], "user");
  // Exactly two parts: the note context first, then the question's own text part unchanged.
  ASSERT_EQ(sent["content"].size(), 2u) << sent.dump();
  const std::string context = sent["content"][0]["text"];
  EXPECT_NE(context.find("笔记「旅行计划」"), std::string::npos) << context;
  EXPECT_NE(context.find("## 杭州\n\n- 西湖\n"), std::string::npos) << context;
  EXPECT_EQ(sent["content"][1], json({{"type", "text"}, {"text", "总结一下"}}));

  const auto messages = stored(alice, chat_id);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].content.find("西湖"), std::string::npos) << messages[0].content;
  const json record = conversations::message_json(messages[0]);
  EXPECT_EQ(record["attached_documents"], json::array({{{"id", plan}, {"name", "旅行计划"}}}));
  EXPECT_FALSE(conversations::message_json(messages[1]).contains("attached_documents"));

  // The next turn carries the earlier question without the note's text or its part.
  ASSERT_EQ(chat(alice, chat_id, question("谢谢", {})).status, 200);
  const json context_turns = vendor.chat_requests().back().body["messages"];
  EXPECT_EQ(context_turns[0]["content"], json::array({{{"type", "text"}, {"text", "总结一下"}}}))
      << context_turns.dump();
  EXPECT_EQ(context_turns.dump().find("西湖"), std::string::npos);
}

// document_chars is lowered to 50 so a 2000-character note must be cut. The question has no text
// and names the same note twice.
TEST_F(AttachedNotes, ANoteAloneIsAQuestionAndTheBudgetHolds) {
  vendor.answer({200, "摘要", "", "", {}});
  budget.document_chars = 50;
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "字";
  const int64_t id = add_note(alice, "大文档", json::array({paragraph(big)}));
  const int64_t chat_id = new_chat(alice, "已命名");
  ASSERT_EQ(chat(alice, chat_id, question("", {id, id})).status, 200);

  const json sent = sent_question();
  // No text was given, so the context part is the only one.
  ASSERT_EQ(sent["content"].size(), 1u) << sent.dump();
  const std::string context = sent["content"][0]["text"];
  EXPECT_NE(context.find(std::string(ai::utf8_prefix(big, 50)) + "\n……"), std::string::npos);
  EXPECT_EQ(context.find(ai::utf8_prefix(big, 51)), std::string::npos);
  EXPECT_NE(context.find("共 2000 字"), std::string::npos) << context;
  // Attached twice, read once.
  EXPECT_EQ(context.find("笔记「大文档」 ====="), context.rfind("笔记「大文档」 ====="));
}

// Bob's note, a note alice deleted and an id that never existed each get 404. The error names the
// offending id even though a valid note of alice's comes first, and the vendor sees no request and
// nothing is stored.
TEST_F(AttachedNotes, AnotherUsersDeletedOrMadeUpNoteIsRefusedBeforeAnythingIsStored) {
  vendor.answer({200, "不该有", "", "", {}});
  const int64_t bobs = add_note(bob, "鲍勃的秘密", json::array({paragraph("机密内容")}));
  const int64_t gone = add_note(alice, "已删除", json::array({paragraph("旧")}));
  ASSERT_TRUE(documents->remove(alice, gone));
  const int64_t mine = add_note(alice, "我的", json::array({paragraph("我的内容")}));
  const int64_t chat_id = new_chat(alice);
  for (const int64_t id : {bobs, gone, int64_t{987654}}) {
    const service::Reply reply = chat(alice, chat_id, question("看看", {mine, id}));
    EXPECT_EQ(reply.status, 404) << id;
    EXPECT_EQ(reply.message,
              "附带的笔记不存在或已删除（编号 " + std::to_string(id) + "），请移除后再发送");
  }
  EXPECT_TRUE(vendor.chat_requests().empty());
  EXPECT_TRUE(stored(alice, chat_id).empty());
}

TEST_F(AttachedNotes, BadDocumentPartsAreRefused) {
  const int64_t chat_id = new_chat(alice);
  // A missing id, a string id, a negative id and a value beyond int64's range all get the same 400
  // message.
  const std::vector<std::pair<json, std::string>> cases = {
      {json{{"type", "document"}}, "附带笔记的编号（document_id）必须是正整数"},
      {json{{"type", "document"}, {"document_id", "12"}},
       "附带笔记的编号（document_id）必须是正整数"},
      {json{{"type", "document"}, {"document_id", -3}},
       "附带笔记的编号（document_id）必须是正整数"},
      {json{{"type", "document"}, {"document_id", 18446744073709551615ull}},
       "附带笔记的编号（document_id）必须是正整数"},
  };
  for (const auto& [part, message] : cases) {
    const service::Reply reply = chat(alice, chat_id, json::array({part}));
    EXPECT_EQ(reply.status, 400) << part.dump();
    EXPECT_EQ(reply.message, message) << part.dump();
  }
  json many = json::array();
  // Ids 1 to 21 exceed the limit of 20 per message. The count is checked without the notes needing
  // to exist.
  for (int64_t id = 1; id <= 21; ++id) many.push_back({{"type", "document"}, {"document_id", id}});
  EXPECT_EQ(chat(alice, chat_id, many).message, "一条消息最多附带 20 篇笔记");
  // None of the refused messages was stored.
  EXPECT_TRUE(stored(alice, chat_id).empty());
}

// Through HTTP, as the page calls it: a note made and saved through the notes paths reaches the
// vendor in both forms of the chat call, and the conversation's records name it.
TEST(AttachedNotesOverHttp, BothFormsOfTheChatCallSendTheNote) {
  // Its own vendor and service, outside the harness, so the note is made through the same HTTP
  // paths the page uses.
  FakeVendor vendor;
  TestService service;
  const std::string alice = service.sign_in("13600000011");
  const std::string bob = service.sign_in("13600000012");
  add_fake_provider(service, alice, vendor.base_url());
  add_fake_model(service, alice, "gpt-4o-mini");
  vendor.answer({200, "整段回答", "", "", {}});
  // The streamed reply is one text chunk, a stop finish and the done marker; the non-streaming
  // reply is "整段回答".
  vendor.stream({{sse_text("流式回答"), sse_finish("stop"), kSseDone}});

  // Both users' notes are named "会议记录" and differ only in their heading text. The view_id from
  // create_view is the document id later sent as document_id.
  const auto make_note = [&](const std::string& token, const std::string& text) {
    const Reply made =
        service.post("/api/vip/lumo_note/create_view", json{{"name", "会议记录"}}, token);
    EXPECT_EQ(made.status(), 200) << made.text;
    const int64_t id = made.body.value("view_id", int64_t{0});
    const json content = json::array({block("h1", json::array({leaf(text)}))});
    const Reply saved = service.post("/api/vip/lumo_note/update_document_content",
                                     json{{"view_id", id}, {"view_content", content}}, token);
    EXPECT_EQ(saved.status(), 200) << saved.text;
    return id;
  };
  const int64_t note_id = make_note(alice, "季度目标");
  const int64_t bobs = make_note(bob, "鲍勃的目标");
  const Reply chat = service.post("/api/vip/lumo_chat/add_chat",
                                  json{{"chat_title", "已命名"},
                                       {"chat_content", json::array()},
                                       {"is_open", 0},
                                       {"is_favorite", 0}},
                                  alice);
  const int64_t chat_id = chat.body.value("chat_id", int64_t{0});
  // The same question with one document part, in either form depending on stream.
  const auto body = [&](bool stream, int64_t id) {
    return json{{"model", "gpt-4o-mini"},
                {"messages",
                 {{{"role", "user"},
                   {"content",
                    {{{"type", "text"}, {"text", "要点？"}},
                     {{"type", "document"}, {"document_id", id}}}}}}},
                {"stream", stream},
                {"chat_id", chat_id}};
  };

  // Each form must add exactly one vendor request. In it, the note's Markdown heading precedes the
  // question's text part.
  for (const bool stream : {false, true}) {
    const size_t before = vendor.chat_requests().size();
    const Reply reply = service.post("/api/vip/ai/chats", body(stream, note_id), alice);
    EXPECT_EQ(reply.http, 200) << reply.text;
    EXPECT_NE(reply.text.find(stream ? "流式回答" : "整段回答"), std::string::npos) << reply.text;
    const auto requests = vendor.chat_requests();
    ASSERT_EQ(requests.size(), before + 1) << stream;
    const json question = requests.back().body["messages"].back()["content"];
    EXPECT_NE(question[0]["text"].get<std::string>().find("# 季度目标"), std::string::npos)
        << question.dump();
    EXPECT_EQ(question[1]["text"], "要点？");
  }

  // Two turns give four records. The user's question at positions 0 and 2 names the note by its
  // stored name, not by its heading.
  const Reply records = service.post("/api/vip/lumo_chat/get_chat_messages_html_by_id",
                                     json{{"chat_id", chat_id}}, alice);
  ASSERT_EQ(records.body["Result"].size(), 4u) << records.text;
  for (const size_t at : {0u, 2u}) {
    EXPECT_EQ(records.body["Result"][at]["attached_documents"],
              json::array({{{"id", note_id}, {"name", "会议记录"}}}));
  }

  // Bob's note is not Alice's to attach, in either form.
  for (const bool stream : {false, true}) {
    const size_t before = vendor.chat_requests().size();
    const Reply refused = service.post("/api/vip/ai/chats", body(stream, bobs), alice);
    EXPECT_NE(refused.text.find("附带的笔记不存在或已删除"), std::string::npos) << refused.text;
    EXPECT_EQ(refused.text.find("鲍勃"), std::string::npos) << refused.text;
    EXPECT_EQ(vendor.chat_requests().size(), before);
  }
}

}  // namespace
}  // namespace tessaro::service::testing
