// Search over the user's messages: trigram index with normalised scores, the short-keyword
// scan, isolation between users, and the embedding path.
#include <set>

#include "ai/search_scoring.hpp"
#include "ai_harness.hpp"

namespace tessaro::service::testing {
namespace {

using nlohmann::json;

// Builds on AiHarness, whose users, chats, conversation store, model routes and fake vendor these
// tests use.
class Search : public AiHarness {
 protected:
  // Stores a message as the chat call does (content as JSON text); returns its id.
  int64_t say(int64_t user, int64_t chat_id, const std::string& role, const std::string& text) {
    conversations::NewMessage message;
    message.role = role;
    message.html = text;
    // User content is stored as a JSON array with one text part, and assistant content as a JSON
    // string. Both are indexed from the text.
    message.content = role == "user" ? json::array({{{"type", "text"}, {"text", text}}}).dump()
                                     : json(text).dump();
    return conversations->append(user, chat_id, message, 2000)->id;
  }

  // (message id, score) of each match, best first.
  std::vector<std::pair<int64_t, double>> hits(int64_t user, const std::string& keyword) {
    // Each match in payload["Result"]["matches"] carries metadata.message_id and a score. A
    // non-200 reply fails the test, but whatever matches came back are still read.
    const service::Reply reply = query(user, keyword);
    EXPECT_EQ(reply.status, 200) << reply.message;
    std::vector<std::pair<int64_t, double>> found;
    for (const json& match : reply.payload["Result"]["matches"]) {
      found.emplace_back(match["metadata"]["message_id"].get<int64_t>(),
                         match["score"].get<double>());
    }
    return found;
  }
};

TEST_F(Search, ChineseTextIsFoundWithMeaningfulScoresAndChatIds) {
  const int64_t travel = new_chat(alice, "旅行");
  const int64_t cooking = new_chat(alice, "做饭");
  const int64_t plan = say(alice, travel, "user", "下周去杭州西湖旅游，有什么推荐的路线？");
  const int64_t answer =
      say(alice, travel, "assistant", "西湖一日游可以从断桥出发，沿白堤走到孤山。");
  say(alice, cooking, "user", "红烧肉怎么做才不腻？");

  // A two-character keyword finds the question and the answer in the travel chat but not the
  // cooking chat, and each score lies in (0.2, 1].
  const service::Reply reply = query(alice, "西湖");
  ASSERT_EQ(reply.status, 200);
  const json matches = reply.payload["Result"]["matches"];
  ASSERT_EQ(matches.size(), 2u) << matches;
  for (const json& match : matches) {
    EXPECT_EQ(match["metadata"]["chat_id"], travel);
    EXPECT_GT(match["score"].get<double>(), 0.2);
    EXPECT_LE(match["score"].get<double>(), 1.0);
  }
  // Compared as a set because the order of the two matches is not fixed.
  std::set<int64_t> ids{matches[0]["metadata"]["message_id"].get<int64_t>(),
                        matches[1]["metadata"]["message_id"].get<int64_t>()};
  EXPECT_EQ(ids, (std::set<int64_t>{plan, answer}));

  // Three or more characters go through the trigram index.
  const auto route = hits(alice, "断桥出发");
  ASSERT_EQ(route.size(), 1u);
  EXPECT_EQ(route[0].first, answer);
  // No match gives an empty list, not an error.
  EXPECT_TRUE(hits(alice, "不存在的词").empty());
}

TEST_F(Search, ScoresFollowCoverageAndFocus) {
  const int64_t chat_id = new_chat(alice, "t");
  const int64_t short_hit = say(alice, chat_id, "user", "Python sorting");
  const int64_t long_hit =
      say(alice, chat_id, "assistant",
          std::string(600, 'x') + " python sorting is done with sorted() " + std::string(600, 'y'));
  const int64_t partial =
      say(alice, chat_id, "user", "I like python snakes and other reptiles here");

  // The short message holding both terms scores exactly 1.0. The one with both terms buried in
  // 1200 filler characters ranks second. The one holding only "python" ranks last.
  const auto found = hits(alice, "python sorting");
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].first, short_hit);
  EXPECT_DOUBLE_EQ(found[0].second, 1.0);
  EXPECT_EQ(found[1].first, long_hit);
  EXPECT_GT(found[1].second, 0.2);  // every term present: always above the threshold
  EXPECT_EQ(found[2].first, partial);
  EXPECT_LE(found[2].second, 0.2);  // half the terms: noise
}

TEST_F(Search, OneUsersSearchNeverSeesAnothersMessages) {
  say(alice, new_chat(alice, "a"), "user", "我的银行卡密码提示");
  const int64_t bobs = say(bob, new_chat(bob, "b"), "user", "银行卡挂失流程");
  // Bob's search returns only Bob's message, even though Alice's holds the same word.
  const auto found = hits(bob, "银行卡");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, bobs);
  EXPECT_EQ(hits(bob, "密码提示").size(), 0u);
  EXPECT_EQ(hits(bob, "密码").size(), 0u);  // the short-keyword scan too
}

TEST_F(Search, ShortKeywordsAndLiteralPatternCharacters) {
  const int64_t chat_id = new_chat(alice, "t");
  const int64_t ai = say(alice, chat_id, "user", "AI 会取代程序员吗");
  const int64_t percent = say(alice, chat_id, "user", "增长了 5% 左右");
  say(alice, chat_id, "user", "增长了 50 左右");

  // "ai" finds "AI", so matching ignores case.
  const auto two = hits(alice, "ai");
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].first, ai);
  // "%" is matched literally: "5%" finds only the message that contains it, not the one with "50".
  const auto literal = hits(alice, "5%");
  ASSERT_EQ(literal.size(), 1u);
  EXPECT_EQ(literal[0].first, percent);
  // FTS query syntax in a keyword is text, not an operator.
  EXPECT_EQ(query(alice, "\"AI\" OR NEAR(").status, 200);
  // A keyword of blanks gives no matches.
  EXPECT_TRUE(query(alice, "   ").payload["Result"]["matches"].empty());
}

TEST_F(Search, TheIndexFollowsDeletedConversations) {
  const int64_t chat_id = new_chat(alice, "t");
  say(alice, chat_id, "user", "要删除的对话内容");
  ASSERT_EQ(hits(alice, "删除的对话").size(), 1u);
  // Deleting the chat must also take its messages out of the index.
  ASSERT_TRUE(conversations->remove(alice, chat_id));
  EXPECT_TRUE(hits(alice, "删除的对话").empty());
}

TEST_F(Search, WithAnEmbeddingModelScoresAreCosineSimilarities) {
  // With an embedding route set, scores come from cosine_score over FakeVendor::embedding_of
  // vectors, checked to within 1e-4.
  models.embedding = route_to(vendor, "embed-model");
  const int64_t chat_id = new_chat(alice, "t");
  const int64_t fruit = say(alice, chat_id, "user", "苹果香蕉橙子");
  const int64_t cars = say(alice, chat_id, "assistant", "汽车火车飞机");
  const int64_t others = say(bob, new_chat(bob, "b"), "user", "苹果香蕉橙子");

  const auto found = hits(alice, "香蕉苹果");
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].first, fruit);
  EXPECT_NEAR(found[0].second,
              ai::cosine_score(FakeVendor::embedding_of("香蕉苹果"),
                               FakeVendor::embedding_of("苹果香蕉橙子")),
              1e-4);
  for (const auto& [id, score] : found) {
    // Bob's identical message never appears in Alice's results.
    EXPECT_NE(id, others);
    if (id == cars) EXPECT_LT(score, 0.2);
  }
  // Message vectors are kept: a second search embeds only the keyword.
  const size_t before = vendor.requests().size();
  hits(alice, "汽车");
  ASSERT_EQ(vendor.requests().size(), before + 1);
  // Exactly one new request, and its input is the keyword alone.
  EXPECT_EQ(vendor.requests().back().body["input"], json::array({"汽车"}));
}

TEST_F(Search, AFailingEmbeddingVendorFallsBackToText) {
  {
    // The FakeVendor is destroyed at the end of the block, leaving the embedding route set with
    // its vendor gone. The text index must still find the message.
    FakeVendor gone;
    models.embedding = route_to(gone, "embed-model");
  }
  const int64_t id = say(alice, new_chat(alice, "t"), "user", "离线也能搜索");
  const auto found = hits(alice, "离线也能");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].first, id);
}

TEST(SearchScoring, TermsAndScoreBounds) {
  // Splits on blanks and the full-width separator and drops repeats, keeping first order: "a b a
  // c" gives a, b, c.
  EXPECT_EQ(ai::search_terms("  a\xE3\x80\x80"
                             "b a  c "),
            (std::vector<std::string>{"a", "b", "c"}));
  // No terms, or no term present, scores 0. A text that is exactly the term scores 1.0, and 5000
  // filler characters still leave at least 0.45.
  EXPECT_EQ(ai::text_match_score("anything", {}), 0);
  EXPECT_EQ(ai::text_match_score("苹果", {"香蕉"}), 0);
  EXPECT_DOUBLE_EQ(ai::text_match_score("苹果", {"苹果"}), 1.0);
  EXPECT_GE(ai::text_match_score(std::string(5000, 'z') + "苹果", {"苹果"}), 0.45);
  // Orthogonal vectors score 0, and so do vectors of different lengths.
  EXPECT_DOUBLE_EQ(ai::cosine_score({1, 0}, {0, 1}), 0);
  EXPECT_DOUBLE_EQ(ai::cosine_score({1, 0}, {1}), 0);
}

}  // namespace
}  // namespace tessaro::service::testing
