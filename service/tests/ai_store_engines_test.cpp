// The AI store on each storage engine: message search finds the same candidates, so the search
// gives the same 0-1 scores on SQLite and PostgreSQL, in Chinese as in English; embeddings are
// kept per message and model.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ai/search_call.hpp"
#include "chat_store_engines.hpp"

namespace tessaro::service::testing {
namespace {

using conversations::NewMessage;

// A message whose content is the JSON text given, as the chat call stores it.
NewMessage stored(const std::string& role, const std::string& content) {
  return NewMessage{role, "<p>html is not searched</p>", content, "", false};
}
NewMessage plain(const std::string& text) {
  return stored("assistant", "\"" + text + "\"");
}
NewMessage parts(const std::string& text) {
  return stored("user", R"([{"type":"text","text":")" + text + R"("}])");
}

// What every engine holds for these tests: two users' conversations in Chinese and English, in
// each stored content shape.
struct Corpus {
  int64_t user = 0;
  int64_t other = 0;
  int64_t conversation = 0;
  std::map<std::string, int64_t> ids;  // by name

  explicit Corpus(ChatEngine& engine) {
    user = engine.new_user("13800000001");
    other = engine.new_user("13800000002");
    auto& store = *engine.stores.conversations;
    conversation = store.create(user, {"旅行"}, {}, 100);
    const std::vector<std::pair<std::string, NewMessage>> messages = {
        {"west-lake", parts("下周去杭州西湖旅游，有什么推荐的路线？")},
        {"answer", plain("西湖一日游可以从断桥出发，沿白堤走到孤山。")},
        {"database", parts("PostgreSQL 数据库的 Trigram 索引怎么建？")},
        {"mixed-case", plain("Use POSTGRESQL with pg_trgm for fuzzy search")},
        {"percent", plain("the discount is 100% off, a_b stays literal")},
        {"two-parts",
         stored(
             "user",
             R"([{"type":"text","text":"第一段 alpha"},{"type":"image_url","image_url":{"url":"data:x"}},{"type":"text","text":"第二段 beta"}])")},
        {"not-json", stored("user", "plain words, not JSON: 西湖 gamma")},
        {"empty", stored("assistant", R"({"only":"an object"})")},
    };
    for (const auto& [name, message] : messages) {
      ids[name] = store.append(user, conversation, message, 200)->id;
    }
    const int64_t theirs = store.create(other, {"别人的"}, {}, 100);
    ids["other-user"] = store.append(other, theirs, parts("西湖 PostgreSQL alpha 100%"), 200)->id;
  }
};

class AiStoreEngines : public ::testing::TestWithParam<ChatEngineMaker> {
 protected:
  void SetUp() override {
    engine = GetParam()();
    corpus = std::make_unique<Corpus>(engine);
  }
  ai::AiStore& store() { return *engine.stores.ai; }
  int64_t id(const std::string& name) { return corpus->ids.at(name); }

  // The ids of the candidates for a term, sorted.
  std::vector<int64_t> found(const std::string& term, int64_t user = 0) {
    std::vector<int64_t> ids;
    for (const auto& candidate : store().containing(user ? user : corpus->user, term, 200)) {
      ids.push_back(candidate.message_id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<int64_t> sorted(std::vector<int64_t> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  ChatEngine engine;
  std::unique_ptr<Corpus> corpus;
};

TEST_P(AiStoreEngines, CandidatesContainTheTermInAnyShapeOfContent) {
  struct Case {
    std::string term;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"西湖", {"west-lake", "answer", "not-json"}},  // short: the scan
      {"杭州西湖", {"west-lake"}},                    // long: the trigram index
      {"数据库", {"database"}},
      {"postgresql", {"database", "mixed-case"}},  // ASCII letters in any case
      {"TRIGRAM", {"database"}},
      {"pg", {"mixed-case"}},
      {"alpha 第二段", {}},  // text parts are joined by a line break
      {"beta", {"two-parts"}},
      {"第一段", {"two-parts"}},
      {"data:x", {}},     // only text parts are searched
      {"an object", {}},  // a JSON object has no searchable text
      {"gamma", {"not-json"}},
      {"100%", {"percent"}},  // LIKE's wildcards are literal
      {"0%", {"percent"}},
      {"%", {"percent"}},
      {"a_b", {"percent"}},
      {"_", {"percent", "mixed-case"}},
      {"html", {}},  // the rendered html is not searched
      {"不存在的词", {}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> expected;
    for (const auto& name : c.names) expected.push_back(id(name));
    EXPECT_EQ(found(c.term), sorted(expected)) << c.term;
  }
  const auto text = store().containing(corpus->user, "第一段", 10);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].text, "第一段 alpha\n第二段 beta") << "text parts joined by a line break";
  EXPECT_EQ(text[0].conversation_id, corpus->conversation);
}

TEST_P(AiStoreEngines, CandidatesAreTheUsersOwnAndGoWithTheirConversation) {
  EXPECT_EQ(found("西湖", corpus->other), std::vector<int64_t>{id("other-user")});
  EXPECT_EQ(found("alpha", corpus->other), std::vector<int64_t>{id("other-user")});
  EXPECT_EQ(store().containing(corpus->user, "西湖", 2).size(), 2u) << "the limit holds";
  // Over the limit, the messages the term makes up most of are kept, not the newest.
  const auto closest = store().containing(corpus->user, "postgresql", 1);
  ASSERT_EQ(closest.size(), 1u);
  EXPECT_EQ(closest[0].message_id, id("database"));

  ASSERT_TRUE(engine.stores.conversations->remove(corpus->user, corpus->conversation));
  EXPECT_TRUE(found("西湖").empty());
  EXPECT_TRUE(found("postgresql").empty());
  EXPECT_EQ(found("西湖", corpus->other), std::vector<int64_t>{id("other-user")});
}

TEST_P(AiStoreEngines, TextSearchScoresWhatItFindsFromZeroToOne) {
  const auto matches = ai::text_matches(store(), corpus->user, "西湖 路线");
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].message_id, id("west-lake")) << "holds both terms";
  EXPECT_GE(matches[0].score, 0.45);
  EXPECT_LE(matches[0].score, 1.0);
  for (const auto& match : matches) {
    EXPECT_EQ(match.chat_id, corpus->conversation);
    EXPECT_GT(match.score, 0.0);
  }
  EXPECT_LT(matches[1].score, 0.45) << "one term of two";

  const auto english = ai::text_matches(store(), corpus->user, "FUZZY search");
  ASSERT_EQ(english.size(), 1u);
  EXPECT_EQ(english[0].message_id, id("mixed-case"));
  EXPECT_GT(english[0].score, 0.2);
  EXPECT_TRUE(ai::text_matches(store(), corpus->user, "红烧肉").empty());
}

TEST_P(AiStoreEngines, EmbeddingsAreKeptPerMessageAndModel) {
  const auto pending = store().without_embedding(corpus->user, "embed-a", 100);
  std::vector<int64_t> ids;
  for (const auto& candidate : pending) ids.push_back(candidate.message_id);
  ASSERT_EQ(ids.size(), 7u) << "every message of the user with text";
  EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend())) << "newest first";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), id("empty")), 0);
  EXPECT_EQ(store().without_embedding(corpus->user, "embed-a", 2).size(), 2u);

  const std::vector<float> west{0.25f, -1.5f, 3.0e-7f};
  store().keep_embeddings("embed-a", {{id("west-lake"), corpus->conversation, {9, 9, 9}},
                                      {id("answer"), corpus->conversation, {1, 2}},
                                      {999999, corpus->conversation, {1, 1}}});  // gone: skipped
  store().keep_embeddings("embed-a", {{id("west-lake"), corpus->conversation, west}});  // replaces

  const auto kept = store().embeddings(corpus->user, "embed-a");
  ASSERT_EQ(kept.size(), 2u);
  std::map<int64_t, std::vector<float>> by_id;
  for (const auto& embedding : kept) {
    EXPECT_EQ(embedding.conversation_id, corpus->conversation);
    by_id[embedding.message_id] = embedding.vector;
  }
  EXPECT_EQ(by_id[id("west-lake")], west) << "the float32 values exactly";
  EXPECT_EQ(by_id[id("answer")], (std::vector<float>{1, 2}));

  EXPECT_EQ(store().without_embedding(corpus->user, "embed-a", 100).size(), 5u);
  EXPECT_EQ(store().without_embedding(corpus->user, "embed-b", 100).size(), 7u) << "per model";
  EXPECT_TRUE(store().embeddings(corpus->user, "embed-b").empty());
  EXPECT_TRUE(store().embeddings(corpus->other, "embed-a").empty()) << "another user's";

  ASSERT_TRUE(engine.stores.conversations->remove(corpus->user, corpus->conversation));
  EXPECT_TRUE(store().embeddings(corpus->user, "embed-a").empty());
}

TESSARO_CHAT_ENGINES(AiStoreEngines);

// The scores come from the candidates' text, so both engines must answer every search with the
// very same matches and scores.
TEST(AiStoreAcrossEngines, EverySearchScoresTheSameOnBothEngines) {
  ChatEngine sqlite = sqlite_chat_engine();
  ChatEngine postgres = postgres_chat_engine();
  const Corpus on_sqlite(sqlite);
  const Corpus on_postgres(postgres);
  // Message ids are compared by name: each engine numbers its own rows.
  auto named = [](const Corpus& corpus, int64_t message_id) {
    for (const auto& [name, id] : corpus.ids) {
      if (id == message_id) return name;
    }
    return std::string("?");
  };
  for (const std::string keyword :
       {"西湖", "杭州 西湖 旅游", "数据库 索引", "PostgreSQL", "pg_trgm fuzzy", "100%", "a",
        "第一段 beta", "孤山 白堤 断桥", "gamma 西湖", "断桥出发", "Trigram 索引"}) {
    const auto left = ai::text_matches(*sqlite.stores.ai, on_sqlite.user, keyword);
    const auto right = ai::text_matches(*postgres.stores.ai, on_postgres.user, keyword);
    ASSERT_EQ(left.size(), right.size()) << keyword;
    EXPECT_FALSE(left.empty()) << keyword;
    std::map<std::string, double> left_scores;
    std::map<std::string, double> right_scores;
    for (const auto& match : left) left_scores[named(on_sqlite, match.message_id)] = match.score;
    for (const auto& match : right)
      right_scores[named(on_postgres, match.message_id)] = match.score;
    EXPECT_EQ(left_scores, right_scores) << keyword;
  }
}

}  // namespace
}  // namespace tessaro::service::testing
