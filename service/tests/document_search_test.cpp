// The documents' text index and the search over it: the text read from stored content, the
// index following saves, renames and deletes, each user seeing only their own documents, the
// scores of Chinese and English text, and the queue that catches up what a save did not index.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/log.hpp"
#include "documents/document_index.hpp"
#include "documents/document_search.hpp"
#include "documents/document_store.hpp"
#include "documents/document_text.hpp"
#include "migrated_database.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

// Tests document text extraction and full-text search at two levels. document_text and
// document_text_of turn stored editor content, either a block array or an HTML string, into lines
// of plain text. The DocumentSearch fixture drives the HTTP service, creating, saving, renaming
// and deleting notes through the kNote paths and reading hits back from /api/vip/ai/query as
// id-to-score maps. DocumentIndexQueue works below HTTP on a migrated SQLite database, pairing a
// document store with its index to check that a search catches up content a save left unindexed
// and that keep refuses text older than what is stored.
const std::string kNote = "/api/vip/lumo_note/";

// One editor paragraph block holding a single text leaf; the fixed id "b" plays no part in the
// text read.
json paragraph(const std::string& text) {
  return {{"type", "p"}, {"id", "b"}, {"children", json::array({{{"text", text}}})}};
}

TEST(DocumentText, ReadsTheEditorsBlocksAndHtmlFragments) {
  struct Case {
    const char* name;
    json content;
    std::string text;
  };
  // A one-row table of two cells, each holding a paragraph, to check that nested blocks each give
  // their own line.
  const json table = {
      {"type", "table"},
      {"children",
       json::array(
           {{{"type", "tr"},
             {"children",
              json::array({{{"type", "td"}, {"children", json::array({paragraph("单元格")})}},
                           {{"type", "td"}, {"children", json::array({paragraph("cell")})}}})}}})}};
  // Leaves within one block join with no separator, blocks and table cells are split by newlines,
  // link and image addresses are left out, and in HTML, block tags end lines while a script's text
  // is kept.
  const std::vector<Case> cases = {
      {"marks split a word into leaves that run together",
       json::array(
           {{{"type", "p"},
             {"children", json::array({{{"text", "hel"}}, {{"text", "lo"}, {"bold", true}}})}},
            paragraph("第二段")}),
       "hello\n第二段"},
      {"a link's text is part of its line",
       json::array({{{"type", "p"},
                     {"children", json::array({{{"text", "见 "}},
                                               {{"type", "a"},
                                                {"url", "https://example.com/secret-path"},
                                                {"children", json::array({{{"text", "说明"}}})}},
                                               {{"text", " 一节"}}})}}}),
       "见 说明 一节"},
      {"an image's address is not text",
       json::array({{{"type", "img"},
                     {"url", "data:image/png;base64,AAAA"},
                     {"children", json::array({{{"text", ""}}})}},
                    paragraph("图下")}),
       "图下"},
      {"nested blocks: a table's cells on lines of their own", json::array({table}),
       "单元格\ncell"},
      {"an HTML fragment: tags dropped, entities read",
       "<h1>标题</h1><p>a &amp; b &lt;c&gt;</p><script>x</script>", "标题\na & b <c>\nx"},
      {"no blocks", json::array(), ""},
      {"an unexpected value", 42, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(documents::document_text(c.content), c.text) << c.name;
    // Read from the stored text, with only the text members built, it comes out the same.
    EXPECT_EQ(documents::document_text_of(c.content.dump()), c.text) << c.name;
  }
  // A truncated JSON text makes document_text_of throw nlohmann's json exception instead of
  // returning empty text.
  EXPECT_THROW(documents::document_text_of("[{\"text\": "), nlohmann::json::exception);
}

// Each test gets a new TestService and two signed-in users; alice and bob are declared after
// service, so their initialisers run once it exists.
class DocumentSearch : public ::testing::Test {
 protected:
  int64_t create(const std::string& token, const std::string& name) {
    const Reply reply =
        service.post(kNote + "create_view",
                     {{"name", name}, {"layout", "default"}, {"parent_view_id", 1}}, token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    // Returns 0 when the reply has no view_id.
    return reply.body.value("view_id", int64_t{0});
  }
  void save(const std::string& token, int64_t id, const json& content) {
    const Reply reply = service.post(kNote + "update_document_content",
                                     {{"view_id", id}, {"view_content", content}}, token);
    // An ASSERT in this void helper ends only the helper, so the calling test goes on.
    ASSERT_EQ(reply.status(), 200) << reply.text;
  }
  void save_text(const std::string& token, int64_t id, const std::string& text) {
    save(token, id, json::array({paragraph(text)}));
  }
  // The document hits of a search: id to score.
  std::map<int64_t, double> found(const std::string& token, const std::string& keyword) {
    const Reply reply = service.post("/api/vip/ai/query", {{"keyword", keyword}}, token);
    EXPECT_EQ(reply.status(), 200) << reply.text;
    // Conversation hits stay under matches, while document hits come under document_matches.
    EXPECT_TRUE(reply.body["Result"]["matches"].is_array()) << reply.text;
    std::map<int64_t, double> hits;
    for (const json& hit : reply.body["Result"]["document_matches"]) {
      // Keyed by the view_id in each hit's metadata.
      hits[hit["metadata"]["view_id"].get<int64_t>()] = hit["score"].get<double>();
    }
    return hits;
  }
  std::set<int64_t> meaningful(const std::string& token, const std::string& keyword) {
    std::set<int64_t> ids;
    for (const auto& [id, score] : found(token, keyword)) {
      // Only a score above 0.2 counts as a real match; lower-scored hits are ignored here.
      if (score > 0.2) ids.insert(id);
    }
    return ids;
  }

  TestService service;
  std::string alice = service.sign_in("13600000011");
  std::string bob = service.sign_in("13600000012");
};

TEST_F(DocumentSearch, TheIndexFollowsSavesRenamesAndDeletes) {
  const int64_t id = create(alice, "旅行计划");
  // Creating a document indexes its name at once, before any save.
  EXPECT_EQ(meaningful(alice, "旅行计划"), std::set<int64_t>{id}) << "found by its name at once";
  EXPECT_TRUE(found(alice, "西湖").empty());

  save_text(alice, id, "周末去杭州西湖划船");
  EXPECT_EQ(meaningful(alice, "西湖"), std::set<int64_t>{id});

  save_text(alice, id, "改去苏州看园林");
  EXPECT_TRUE(found(alice, "西湖").empty()) << "the old text left the index";
  EXPECT_EQ(meaningful(alice, "苏州园林"), std::set<int64_t>{}) << "one term, not in the text";
  // Split by a space, each term appears in the text and the document is found.
  EXPECT_EQ(meaningful(alice, "苏州 园林"), std::set<int64_t>{id});

  ASSERT_EQ(service.post(kNote + "rename_view", {{"view_id", id}, {"name", "Autumn trip"}}, alice)
                .status(),
            200);
  // The new name Autumn is found by lower-case autumn, and the old name no longer finds it.
  EXPECT_EQ(meaningful(alice, "autumn"), std::set<int64_t>{id});
  EXPECT_TRUE(found(alice, "旅行计划").empty());

  // After deletion neither the saved text nor the name finds the document.
  ASSERT_EQ(service.post(kNote + "delete_view", {{"view_id", id}}, alice).status(), 200);
  EXPECT_TRUE(found(alice, "苏州").empty());
  EXPECT_TRUE(found(alice, "autumn").empty());
}

TEST_F(DocumentSearch, EachUserFindsOnlyTheirOwnDocuments) {
  const int64_t mine = create(alice, "笔记");
  save_text(alice, mine, "季度预算 budget review");
  const int64_t theirs = create(bob, "笔记");
  save_text(bob, theirs, "另一份 budget");

  EXPECT_EQ(meaningful(alice, "budget"), std::set<int64_t>{mine});
  EXPECT_EQ(meaningful(bob, "budget"), std::set<int64_t>{theirs});
  // bob searching alice's words gets no hit at all, not even a low score.
  EXPECT_TRUE(found(bob, "季度预算").empty());

  // Another user's save of the same id changes nothing in the owner's index.
  const Reply refused =
      service.post(kNote + "update_document_content",
                   {{"view_id", mine}, {"view_content", json::array({paragraph("入侵")})}}, bob);
  // bob's save of alice's id is answered 404, as for an absent document.
  EXPECT_EQ(refused.status(), 404);
  EXPECT_TRUE(found(alice, "入侵").empty());
  EXPECT_TRUE(found(bob, "入侵").empty());
  EXPECT_EQ(meaningful(alice, "季度预算"), std::set<int64_t>{mine});
}

TEST_F(DocumentSearch, ScoresChineseAndEnglishTextAsMessagesAre) {
  struct Case {
    const char* text;
    const char* keyword;
    bool meaningful;  // above 0.2
  };
  const std::vector<Case> cases = {
      {"明天下午三点开项目评审会", "评审会", true},
      {"明天下午三点开项目评审会", "项目 评审", true},
      {"明天下午三点开项目评审会", "评审 预算 发布 上线", false},  // a quarter of the terms
      {"The quarterly Budget review is on Friday", "budget REVIEW", true},
      {"The quarterly Budget review is on Friday", "budget launch marketing roadmap", false},
      {"混合 text：机器学习 Machine Learning 入门", "机器学习 learning", true},
      {"没有相关内容", "量子", false},
  };
  // Each case gets a new document that is deleted at the end, so one case's text cannot score in
  // the next.
  for (const Case& c : cases) {
    const int64_t id = create(alice, "文档");
    save_text(alice, id, c.text);
    const auto hits = found(alice, c.keyword);
    const auto hit = hits.find(id);
    // A document missing from the hits counts as a score of 0.
    const double score = hit == hits.end() ? 0 : hit->second;
    EXPECT_GE(score, 0) << c.text;
    EXPECT_LE(score, 1) << c.text;
    EXPECT_EQ(score > 0.2, c.meaningful) << c.text << " / " << c.keyword << ": " << score;
    ASSERT_EQ(service.post(kNote + "delete_view", {{"view_id", id}}, alice).status(), 200);
  }
}

TEST_F(DocumentSearch, ConversationHitsKeepTheirFormBesideDocumentHits) {
  const int64_t id = create(alice, "会议");
  save_text(alice, id, "会议纪要");
  const Reply reply = service.post("/api/vip/ai/query", {{"keyword", "会议纪要"}}, alice);
  ASSERT_EQ(reply.status(), 200);
  EXPECT_TRUE(reply.body["Result"]["matches"].is_array());
  // No conversation exists, so matches is an empty array that is still present beside
  // document_matches.
  EXPECT_TRUE(reply.body["Result"]["matches"].empty());
  ASSERT_EQ(reply.body["Result"]["document_matches"].size(), 1u);
  const json& hit = reply.body["Result"]["document_matches"][0];
  EXPECT_EQ(hit["metadata"]["view_id"], id);
  EXPECT_EQ(hit["metadata"]["name"], "会议");
  // A document hit's metadata carries view_id and name, and no chat_id.
  EXPECT_FALSE(hit["metadata"].contains("chat_id"));
}

// The index at the level of its store: contents no worker took off the queue (the worker was
// behind or stopped, contents from before the index) and overlapping saves.
class DocumentIndexQueue : public MigratedDatabase {
 protected:
  // Asks document_matches for at most 50 matches for user and returns their document ids in the
  // order given.
  std::vector<int64_t> hits(int64_t user, const std::string& keyword) {
    std::vector<int64_t> ids;
    for (const auto& match : documents::document_matches(*index, log, user, keyword, 50)) {
      ids.push_back(match.document_id);
    }
    return ids;
  }

  Logger log{dir / "service.log", false};
  // The store and the index share the one migrated database.
  std::unique_ptr<documents::DocumentStore> store =
      documents::make_sqlite_document_store(*database);
  std::unique_ptr<documents::DocumentIndex> index =
      documents::make_sqlite_document_index(*database);
};

TEST_F(DocumentIndexQueue, ContentTheSaveDidNotIndexIsFoundByTheNextSearch) {
  // A document owned by user 1; create's result is dereferenced for its id.
  const int64_t id = *store->create(1, {"页", "default", 0}, 0);
  ASSERT_TRUE(store->save_content(1, id, json::array({paragraph("未及索引的文字")}).dump(), 10));
  EXPECT_EQ(hits(1, "索引"), std::vector<int64_t>{id});
  // After the search, index->queued returns nothing for user 1.
  EXPECT_TRUE(index->queued(1, 10).empty());
  // User 2 does not find user 1's text.
  EXPECT_TRUE(hits(2, "索引").empty());

  // Content that is not JSON cannot be read: it is indexed by name and leaves the queue.
  const int64_t broken = *store->create(1, {"坏页", "default", 0}, 0);
  // Writes the row straight into document_contents, bypassing save_content, so the stored content
  // is not JSON.
  database->write([&](storage::Transaction& tx) {
    tx.exec("INSERT INTO document_contents (document_id, content, received_us) VALUES (?, ?, ?)",
            broken, std::string("{not json"), int64_t{5});
  });
  EXPECT_EQ(hits(1, "坏页"), std::vector<int64_t>{broken});
  EXPECT_TRUE(index->queued(1, 10).empty());
}

TEST_F(DocumentIndexQueue, AnOlderSavesTextNeverReplacesANewerOnes) {
  const int64_t id = *store->create(1, {"页", "default", 0}, 0);
  ASSERT_TRUE(store->save_content(1, id, json::array({paragraph("较早")}).dump(), 100));
  ASSERT_TRUE(store->save_content(1, id, json::array({paragraph("较新")}).dump(), 200));
  // The first save's indexing ends last.
  EXPECT_FALSE(index->keep(1, id, "较早", 100));
  EXPECT_TRUE(index->keep(1, id, "较新", 200));
  // After the newer text is kept, the older one is still refused.
  EXPECT_FALSE(index->keep(1, id, "较早", 100));
  EXPECT_FALSE(index->keep(2, id, "别人的", 200)) << "another user's call changes nothing";
  EXPECT_EQ(hits(1, "较新"), std::vector<int64_t>{id});
  EXPECT_TRUE(hits(1, "较早").empty());
}

}  // namespace
}  // namespace tessaro::service::testing
