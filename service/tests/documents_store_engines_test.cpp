// The documents family's store and text index on each storage engine: contents kept byte for
// byte, lists, favourites, renames, deletions, overlapping saves and the index's queue give the
// same answers on SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/account_migrations.hpp"
#include "documents/document_index.hpp"
#include "documents/document_migrations.hpp"
#include "documents/document_store.hpp"
#include "documents/postgres_document_stores.hpp"
#include "engine_fixtures.hpp"
#include "postgres_test_database.hpp"
#include "records/item_ids.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::testing {
namespace {

using namespace documents;

std::vector<storage::Migration> documents_schema() {
  return joined_migrations(
      {account::account_migrations(), records::item_id_migrations(), document_migrations()});
}

struct Engine {
  std::shared_ptr<void> folder;  // removed last
  std::shared_ptr<void> database;
  std::unique_ptr<DocumentStore> store;
  std::unique_ptr<DocumentIndex> index;
  std::function<int64_t(const std::string& phone)> add_user;
};

// The same statement on either engine: the users table is the account family's.
template <typename Database>
std::function<int64_t(const std::string&)> user_adder(std::shared_ptr<Database> database) {
  return [database](const std::string& phone) {
    return database->write([&](auto& tx) {
      return tx.query("INSERT INTO users (phone, created_at) VALUES ($1, 0) RETURNING id", phone)
          .integer(0, 0);
    });
  };
}

Engine sqlite_engine() {
  const ScratchFolder folder = scratch_folder("tessaro-documents-engine");
  std::shared_ptr<storage::Database> db = storage::Database::open(folder.path / "tessaro.db");
  db->migrate(documents_schema());
  return {folder.keep, db, make_sqlite_document_store(*db), make_sqlite_document_index(*db),
          user_adder(db)};
}

Engine postgres_engine() {
  std::shared_ptr<storage::postgres::Database> db =
      storage::postgres::Database::connect(fresh_postgres_database());
  db->migrate(documents_schema());
  return {nullptr, db, make_postgres_document_store(*db), make_postgres_document_index(*db),
          user_adder(db)};
}

constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kSecondUs = 1'000'000;

class DocumentsStoreEngines : public ::testing::TestWithParam<std::function<Engine()>> {
 protected:
  void SetUp() override {
    engine = GetParam()();
    user = engine.add_user("13800000001");
    other = engine.add_user("13800000002");
  }
  int64_t create(const std::string& name, int64_t now = kNow, int64_t owner = 0) {
    const auto id = engine.store->create(owner == 0 ? user : owner, {name, "default", 0}, now);
    EXPECT_TRUE(id.has_value());
    return id.value_or(0);
  }
  std::vector<std::string> names(DocumentList which) {
    std::vector<std::string> found;
    for (const auto& entry : engine.store->list(user, kWorkspace, which)) {
      found.push_back(entry.name);
    }
    return found;
  }
  std::vector<int64_t> found_ids(const std::string& term, int64_t owner = 0) {
    std::vector<int64_t> ids;
    for (const auto& found : engine.index->containing(owner == 0 ? user : owner, term, 50)) {
      ids.push_back(found.document_id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Indexes every queued content of the user with the text given by `text_of`.
  void index_queue(const std::function<std::string(const std::string&)>& text_of) {
    for (const auto& queued : engine.index->queued(user, 100)) {
      EXPECT_TRUE(engine.index->keep(user, queued.document_id, text_of(queued.content),
                                     queued.received_us));
    }
  }
  Engine engine;
  int64_t user = 0;
  int64_t other = 0;
};

TEST_P(DocumentsStoreEngines, ContentIsKeptByteForByte) {
  const int64_t id = create("笔记");
  const auto fresh = engine.store->open(user, id);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->content, std::nullopt) << "no save yet";
  EXPECT_EQ(fresh->entry.name, "笔记");
  EXPECT_EQ(fresh->entry.created_at, kNow);

  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += "{\"t\":\"第" + std::to_string(i) + "段 \\u00e9\\n\"},";
  big.back() = ']';
  const std::vector<std::string> contents = {
      R"({"blocks":[{"text":"中文 😀 \"quoted\" \\ back\tslash"}],  "spaced" :  1.50e3 })",
      "\n  [ 1 , 2 ]\n", "\"\"", big};
  int64_t received = (kNow + 1) * kSecondUs;
  for (const std::string& content : contents) {
    ASSERT_TRUE(engine.store->save_content(user, id, content, received += kSecondUs));
    const auto opened = engine.store->open(user, id);
    ASSERT_TRUE(opened && opened->content);
    EXPECT_EQ(opened->content->size(), content.size());
    EXPECT_TRUE(*opened->content == content) << "the stored bytes differ";
  }
  EXPECT_EQ(engine.store->open(user, id)->entry.updated_at, received / kSecondUs);

  // Another user's document is absent to them, for reading and for saving.
  EXPECT_FALSE(engine.store->open(other, id));
  EXPECT_FALSE(engine.store->save_content(other, id, "{}", received + kSecondUs));
  EXPECT_EQ(*engine.store->open(user, id)->content, big);
}

TEST_P(DocumentsStoreEngines, OverlappingSavesEndWithTheLastReceived) {
  const int64_t id = create("draft");
  const int64_t t = (kNow + 10) * kSecondUs;
  struct Case {
    int64_t received_us;
    const char* content;
    const char* stored_after;
  };
  const Case cases[] = {
      {t, "\"second\"", "\"second\""},
      {t - kSecondUs, "\"first, late\"", "\"second\""},  // arrived earlier: not stored
      {t, "\"same time\"", "\"same time\""},             // a tie goes to the save at hand
      {t - 120 * kSecondUs, "\"clock set back\"", "\"clock set back\""},  // beyond the overlap
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(engine.store->save_content(user, id, c.content, c.received_us));
    EXPECT_EQ(*engine.store->open(user, id)->content, c.stored_after) << c.content;
  }
}

TEST_P(DocumentsStoreEngines, ListsFavouritesRenamesAndDeletions) {
  const int64_t a = create("a", kNow);
  const int64_t b = create("b", kNow + 5);
  const int64_t c = create("c", kNow + 5);
  create("theirs", kNow + 9, other);
  EXPECT_EQ(names(DocumentList::all), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(engine.store->list(user, kWorkspace + 1, DocumentList::all).empty());
  EXPECT_TRUE(names(DocumentList::favorites).empty());

  // Favourites: the most recently made favourite first; undone, it leaves the list.
  EXPECT_TRUE(engine.store->set_favorite(user, a, true, kNow + 20));
  EXPECT_TRUE(engine.store->set_favorite(user, c, true, kNow + 30));
  EXPECT_TRUE(engine.store->set_favorite(user, b, true, kNow + 25));
  EXPECT_EQ(names(DocumentList::favorites), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(engine.store->set_favorite(user, c, false, kNow + 40));
  EXPECT_EQ(names(DocumentList::favorites), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(engine.store->open(user, a)->entry.favorite);
  EXPECT_FALSE(engine.store->open(user, c)->entry.favorite);

  EXPECT_TRUE(engine.store->rename(user, b, "b 改名"));
  EXPECT_EQ(engine.store->open(user, b)->entry.name, "b 改名");
  EXPECT_TRUE(engine.store->remove(user, a));
  EXPECT_EQ(names(DocumentList::all), (std::vector<std::string>{"c", "b 改名"}));

  // Absent or another user's: false, nothing changes.
  for (const int64_t id : {a, int64_t{999999}}) {
    EXPECT_FALSE(engine.store->rename(user, id, "x"));
    EXPECT_FALSE(engine.store->set_favorite(user, id, true, kNow));
    EXPECT_FALSE(engine.store->remove(user, id));
  }
  EXPECT_FALSE(engine.store->rename(other, b, "x"));
  EXPECT_FALSE(engine.store->remove(other, b));
  EXPECT_EQ(names(DocumentList::all), (std::vector<std::string>{"c", "b 改名"}));

  // A child goes under one of the user's own documents only (a parent numbered like the
  // workspace is the top level).
  const int64_t gone = create("gone");
  ASSERT_TRUE(engine.store->remove(user, gone));
  EXPECT_TRUE(engine.store->create(user, {"child", "default", b}, kNow));
  EXPECT_FALSE(engine.store->create(other, {"child", "default", b}, kNow));
  EXPECT_FALSE(engine.store->create(user, {"child", "default", gone}, kNow));
}

TEST_P(DocumentsStoreEngines, IdsComeFromTheSharedSequence) {
  const int64_t first = create("one");
  EXPECT_TRUE(engine.store->remove(user, first));
  const int64_t second = create("two");
  EXPECT_GT(second, first) << "an id is never handed out twice";
}

TEST_P(DocumentsStoreEngines, SavedContentIsQueuedUntilItsTextIsKept) {
  const int64_t id = create("plan");
  EXPECT_TRUE(engine.index->queued(user, 10).empty());
  const int64_t first = (kNow + 1) * kSecondUs;
  ASSERT_TRUE(engine.store->save_content(user, id, "\"v1\"", first));
  auto queued = engine.index->queued(user, 10);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].document_id, id);
  EXPECT_EQ(queued[0].received_us, first);
  EXPECT_EQ(queued[0].content, "\"v1\"");
  EXPECT_TRUE(engine.index->queued(other, 10).empty());

  // A newer save replaces the queued one; the older one's text is not kept then.
  const int64_t second = first + kSecondUs;
  ASSERT_TRUE(engine.store->save_content(user, id, "\"v2\"", second));
  queued = engine.index->queued(user, 10);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].received_us, second);
  EXPECT_FALSE(engine.index->keep(user, id, "v1 text", first));
  EXPECT_FALSE(engine.index->keep(other, id, "v2 text", second));
  EXPECT_TRUE(engine.index->keep(user, id, "v2 text", second));
  EXPECT_TRUE(engine.index->queued(user, 10).empty());
  EXPECT_EQ(found_ids("v2 text"), std::vector<int64_t>{id});
  EXPECT_TRUE(found_ids("v1 text").empty());

  // A deleted document leaves the queue and the index.
  ASSERT_TRUE(engine.store->save_content(user, id, "\"v3\"", second + kSecondUs));
  ASSERT_TRUE(engine.store->remove(user, id));
  EXPECT_TRUE(engine.index->queued(user, 10).empty());
  EXPECT_TRUE(found_ids("v2 text").empty());
  EXPECT_FALSE(engine.index->keep(user, id, "v3", second + kSecondUs));
}

TEST_P(DocumentsStoreEngines, ContainingMatchesNamesAndTextLikeTheSearch) {
  const int64_t english = create("Weekly Report");
  const int64_t chinese = create("会议");
  const int64_t symbols = create("budget");
  const int64_t theirs = create("Weekly Report", kNow, other);
  int64_t received = (kNow + 1) * kSecondUs;
  for (const int64_t id : {english, chinese, symbols}) {
    ASSERT_TRUE(engine.store->save_content(user, id, std::to_string(id), received += kSecondUs));
  }
  ASSERT_TRUE(engine.store->save_content(other, theirs, "0", received));
  index_queue([&](const std::string& content) {
    if (content == std::to_string(english)) return std::string("Quarterly numbers went UP");
    if (content == std::to_string(chinese)) return std::string("我们讨论了北京的项目进度");
    return std::string("costs 100% of the_plan");
  });

  struct Case {
    const char* term;
    std::vector<int64_t> found;
  };
  const Case cases[] = {
      {"weekly", {english}},  // the name, ASCII case folded
      {"QUARTERLY NUMBERS", {english}},
      {"up", {english}},          // a short term, by scan
      {"北京的项目", {chinese}},  // Chinese in the text
      {"会议", {chinese}},        // a two-character Chinese name
      {"京", {chinese}},
      {"100%", {symbols}},  // LIKE's wildcards taken literally
      {"0%", {symbols}},
      {"the_plan", {symbols}},
      {"thexplan", {}},
      {"%", {symbols}},
      {"missing words", {}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> expected = c.found;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found_ids(c.term), expected) << c.term;
  }
  EXPECT_EQ(found_ids("weekly", other), std::vector<int64_t>{theirs});

  // ASCII letters fold beside letters that are not ASCII.
  const int64_t accent = create("Café Éclair");
  EXPECT_EQ(found_ids("CAFé"), std::vector<int64_t>{accent});

  // A rename is searchable at once, under the new name only.
  ASSERT_TRUE(engine.store->rename(user, english, "Monthly Summary"));
  EXPECT_EQ(found_ids("monthly summary"), std::vector<int64_t>{english});
  EXPECT_TRUE(found_ids("weekly").empty());
  EXPECT_EQ(found_ids("quarterly"), std::vector<int64_t>{english}) << "the text stays";

  // The limit holds; a found document carries its name and text.
  const auto limited = engine.index->containing(user, "e", 1);
  ASSERT_EQ(limited.size(), 1u);
  const auto full = engine.index->containing(user, "北京", 5);
  ASSERT_EQ(full.size(), 1u);
  EXPECT_EQ(full[0].name, "会议");
  EXPECT_EQ(full[0].text, "我们讨论了北京的项目进度");
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentsStoreEngines,
                         ::testing::Values(std::function<Engine()>(sqlite_engine),
                                           std::function<Engine()>(postgres_engine)),
                         EngineName());

}  // namespace
}  // namespace tessaro::service::testing
