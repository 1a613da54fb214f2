// The conversation store on each storage engine: the same calls give the same answers on
// SQLite and PostgreSQL, and two processes on one database neither lose nor repeat a message.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "chat_store_engines.hpp"

namespace tessaro::service::testing {
namespace {

using conversations::ConversationList;
using conversations::NewConversation;
using conversations::NewMessage;

// Runs one parameterised suite of conversation-store checks against each engine a ChatEngineMaker
// builds, so every engine must give the same answers. SetUp makes a fresh ChatEngine and two users
// for each test, and every call goes through store(). The concurrency tests also open a second set
// of stores on the same database with another_process() and drive both from two threads at once.
// said builds a message whose html wraps the text in a paragraph and whose content is the text in
// double quotes, so the assertions can tell the two fields apart.
NewMessage said(const std::string& role, const std::string& text) {
  return NewMessage{role, "<p>" + text + "</p>", "\"" + text + "\"", "", false};
}

class ConversationStoreEngines : public ::testing::TestWithParam<ChatEngineMaker> {
 protected:
  void SetUp() override {
    // GetParam() is the engine maker, and calling it gives a new engine for each test, so no test
    // sees rows left by another.
    engine = GetParam()();
    // Two users with different phone numbers: user owns the data under test and other probes the
    // owner checks.
    user = engine.new_user("13800000001");
    other = engine.new_user("13800000002");
  }
  // Dereferences the engine's conversation store, so it can only be used once SetUp has filled
  // engine.
  conversations::ConversationStore& store() { return *engine.stores.conversations; }

  ChatEngine engine;
  int64_t user = 0;
  int64_t other = 0;
};

TEST_P(ConversationStoreEngines, KeepsEveryFieldAndAppendsInOrder) {
  NewConversation made{"数据库迁移 'quoted'; --", "deepseek-chat", "deepseek", false, true};
  NewMessage first = said("user", "你好");
  first.reasoning = "思考";
  first.collapsed = true;
  // The time 100 given at creation is read back as created_at, and as the first message's
  // created_at.
  const int64_t id = store().create(user, made, {first}, 100);

  // The first message holds idx 0, so the three appended here get idx 1, 2 and 3, and the time 200
  // becomes the conversation's active_at.
  const auto appended = store().append(
      user, id, {said("assistant", "二"), said("user", "三"), said("assistant", "四")}, 200);
  ASSERT_TRUE(appended);
  ASSERT_EQ(appended->size(), 3u);
  for (size_t i = 0; i < appended->size(); ++i) EXPECT_EQ((*appended)[i].idx, int64_t(i) + 1);
  // Within one append call, message ids grow in the order the messages were given.
  EXPECT_LT((*appended)[0].id, (*appended)[2].id);

  const auto opened = store().open(user, id);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->summary.title, made.title);
  EXPECT_EQ(opened->summary.model_name, "deepseek-chat");
  EXPECT_EQ(opened->summary.model_type, "deepseek");
  EXPECT_EQ(opened->summary.created_at, 100);
  EXPECT_EQ(opened->summary.active_at, 200);
  ASSERT_EQ(opened->messages.size(), 4u);
  const auto& kept = opened->messages[0];
  EXPECT_EQ(kept.idx, 0);
  EXPECT_EQ(kept.role, "user");
  EXPECT_EQ(kept.html, "<p>你好</p>");
  // Opened to be shown: the context content stays in the database (it names no notes).
  EXPECT_EQ(kept.content, "");
  EXPECT_EQ(kept.reasoning, "思考");
  EXPECT_TRUE(kept.collapsed);
  EXPECT_EQ(kept.created_at, 100);
  EXPECT_EQ(opened->messages[3].content, "");

  // The newest N, still oldest first; more than there are gives all of them.
  const auto newest = store().messages(user, id, 2);
  ASSERT_TRUE(newest);
  ASSERT_EQ(newest->size(), 2u);
  // Of four messages with idx 0 to 3, the newest two are idx 2 and 3, and they come back oldest
  // first.
  EXPECT_EQ((*newest)[0].idx, 2);
  EXPECT_EQ((*newest)[1].idx, 3);
  // A count of zero gives an empty list, not every message.
  EXPECT_EQ(store().messages(user, id, 0)->size(), 0u);
  EXPECT_EQ(store().messages(user, id, 10)->size(), 4u);
  // With no count every message comes back, carrying the quoted content that open leaves empty.
  const auto all = store().messages(user, id);
  ASSERT_EQ(all->size(), 4u);
  EXPECT_EQ((*all)[0].content, "\"你好\"");
  EXPECT_EQ((*all)[3].content, "\"四\"");
}

TEST_P(ConversationStoreEngines, ListsByActivityAndFavouritesByWhenTheyWereMarked) {
  // a and b share the time 100 and c starts older at 50; the other user's conversation at 500 must
  // not appear in user's list.
  const int64_t a = store().create(user, {"a"}, {}, 100);
  const int64_t b = store().create(user, {"b"}, {}, 100);
  const int64_t c = store().create(user, {"c"}, {}, 50);
  store().create(other, {"not mine"}, {}, 500);
  // Appending at 300 makes c the most recently active, so it leads the list even though its
  // creation time is the oldest.
  store().append(user, c, said("user", "新消息"), 300);

  std::vector<int64_t> order;
  for (const auto& summary : store().list(user, ConversationList::all)) order.push_back(summary.id);
  // Expected: c (active 300), then b before a, since both are at 100 and b has the larger id.
  EXPECT_EQ(order, (std::vector<int64_t>{c, b, a})) << "equal activity: the newer id first";

  // Favourites are ordered by the time of the last marking, newest first: a at 420 comes before b
  // at 410, and c, marked at 430 but unmarked at 440, drops out.
  ASSERT_TRUE(store().set_favorite(user, a, true, 400));
  ASSERT_TRUE(store().set_favorite(user, b, true, 410));
  ASSERT_TRUE(store().set_favorite(user, a, true, 420));  // marked again: to the front
  ASSERT_TRUE(store().set_favorite(user, c, true, 430));
  ASSERT_TRUE(store().set_favorite(user, c, false, 440));
  order.clear();
  for (const auto& summary : store().list(user, ConversationList::favorites)) {
    EXPECT_TRUE(summary.favorite);
    order.push_back(summary.id);
  }
  EXPECT_EQ(order, (std::vector<int64_t>{a, b}));

  // rename and set_model report true for the owner, and find returns the changed summary.
  ASSERT_TRUE(store().rename(user, b, "改名"));
  ASSERT_TRUE(store().set_model(user, b, "claude", "anthropic"));
  const auto changed = store().find(user, b);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->title, "改名");
  EXPECT_EQ(changed->model_name, "claude");
  EXPECT_EQ(changed->model_type, "anthropic");
}

TEST_P(ConversationStoreEngines, AnotherUsersConversationIsAbsentAndStaysUnchanged) {
  const int64_t id = store().create(user, {"一号的"}, {said("user", "秘密")}, 100);
  // The id of the only message, used below to try set_collapsed as the other user.
  const int64_t message = store().messages(user, id)->front().id;

  // Each call made as other fails the way a call on an absent id does: an empty optional, false,
  // or no messages at all.
  EXPECT_FALSE(store().find(other, id));
  EXPECT_FALSE(store().open(other, id));
  EXPECT_FALSE(store().messages(other, id));
  EXPECT_FALSE(store().append(other, id, said("user", "闯入"), 200));
  EXPECT_FALSE(store().rename(other, id, "改名"));
  EXPECT_FALSE(store().set_model(other, id, "x", "y"));
  EXPECT_FALSE(store().set_favorite(other, id, true, 200));
  EXPECT_FALSE(store().set_collapsed(other, message, true));
  EXPECT_FALSE(store().remove(other, id));
  EXPECT_TRUE(store().all_messages(other).empty());

  // The owner then sees nothing changed: same title, active_at still 100 and not the 200 of the
  // refused append, no favourite, one message that is not collapsed.
  const auto opened = store().open(user, id);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->summary.title, "一号的");
  EXPECT_EQ(opened->summary.active_at, 100);
  EXPECT_FALSE(opened->summary.favorite);
  ASSERT_EQ(opened->messages.size(), 1u);
  EXPECT_FALSE(opened->messages[0].collapsed);

  // An id 1000 past the created one counts as absent even for its would-be owner.
  EXPECT_FALSE(store().append(user, id + 1000, said("user", "无处"), 200)) << "absent";
  // set_collapsed takes the message id alone, with no conversation id, and still checks the owner.
  EXPECT_TRUE(store().set_collapsed(user, message, true));
  EXPECT_TRUE(store().messages(user, id)->front().collapsed);
}

TEST_P(ConversationStoreEngines, RemovingAConversationRemovesItsMessages) {
  const int64_t gone = store().create(user, {"删"}, {said("user", "一"), said("user", "二")}, 100);
  const int64_t kept = store().create(user, {"留"}, {said("user", "三")}, 100);
  // Three messages spread over two conversations before the removal.
  ASSERT_EQ(store().all_messages(user).size(), 3u);
  ASSERT_TRUE(store().remove(user, gone));
  // Removing the same id a second time reports false.
  EXPECT_FALSE(store().remove(user, gone));
  EXPECT_FALSE(store().find(user, gone));
  // Only the kept conversation's message is left, and all_messages returns both its content and
  // its html.
  const auto left = store().all_messages(user);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].conversation_id, kept);
  EXPECT_EQ(left[0].content, "\"三\"");
  EXPECT_EQ(left[0].html, "<p>三</p>");
}

TEST_P(ConversationStoreEngines, AllMessagesComeOldestConversationFirstInTheirOrder) {
  const int64_t first = store().create(user, {"1"}, {said("user", "a"), said("assistant", "b")}, 1);
  const int64_t second = store().create(user, {"2"}, {said("user", "c")}, 2);
  // d is appended to the first conversation after the second one exists, yet the expected order
  // groups it with the first's messages, after a and b.
  store().append(user, first, said("user", "d"), 3);
  std::vector<std::pair<int64_t, std::string>> seen;
  for (const auto& message : store().all_messages(user)) {
    seen.emplace_back(message.conversation_id, message.role + ":" + message.content);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<int64_t, std::string>>{{first, "user:\"a\""},
                                                                {first, "assistant:\"b\""},
                                                                {first, "user:\"d\""},
                                                                {second, "user:\"c\""}}));
}

TEST_P(ConversationStoreEngines, TwoProcessesAppendingToOneConversationLoseNothing) {
  const int64_t id = store().create(user, {"并发"}, {}, 100);
  // another_process() opens a second set of stores on this engine's database, and its
  // conversations store is written from its own thread.
  ChatStores second = engine.another_process();
  constexpr int kEach = 15;
  std::set<int64_t> ids;
  std::mutex ids_mutex;
  // Each writer appends kEach single messages with growing times, and the shared set, guarded by
  // ids_mutex, flags any returned id seen twice.
  auto writer = [&](conversations::ConversationStore& into, const std::string& who) {
    for (int i = 0; i < kEach; ++i) {
      const auto appended = into.append(user, id, said("user", who + std::to_string(i)), 200 + i);
      // An ASSERT inside the lambda returns only from the lambda, which ends that writer's loop
      // but not the test.
      ASSERT_TRUE(appended);
      std::lock_guard lock(ids_mutex);
      EXPECT_TRUE(ids.insert(appended->id).second);
    }
  };
  std::thread one(writer, std::ref(store()), "p1-");
  std::thread two(writer, std::ref(*second.conversations), "p2-");
  one.join();
  two.join();

  const auto messages = store().messages(user, id);
  ASSERT_TRUE(messages);
  // 2 × 15 = 30 messages whose idx run 0 to 29 with no gap or repeat, so the concurrent appends
  // neither lost nor reused a position.
  ASSERT_EQ(messages->size(), size_t(2 * kEach));
  for (size_t i = 0; i < messages->size(); ++i) EXPECT_EQ((*messages)[i].idx, int64_t(i));
}

TEST_P(ConversationStoreEngines, IdsComeFromTheSequenceSharedByAllProcesses) {
  ChatStores second = engine.another_process();
  std::vector<int64_t> made;
  std::mutex made_mutex;
  // Each creator makes 20 conversations, 40 in all across the two stores.
  auto creator = [&](conversations::ConversationStore& into) {
    for (int i = 0; i < 20; ++i) {
      const int64_t id = into.create(user, {"c"}, {}, 100);
      std::lock_guard lock(made_mutex);
      made.push_back(id);
    }
  };
  std::thread one(creator, std::ref(store()));
  std::thread two(creator, std::ref(*second.conversations));
  one.join();
  two.join();
  // No id is repeated, and the owner's list shows all 40.
  EXPECT_EQ(std::set<int64_t>(made.begin(), made.end()).size(), made.size());
  EXPECT_EQ(store().list(user, ConversationList::all).size(), made.size());

  // A removed conversation's id is never handed out again.
  const int64_t newest = *std::max_element(made.begin(), made.end());
  ASSERT_TRUE(store().remove(user, newest));
  // The next create returns an id larger than the removed maximum.
  EXPECT_GT(store().create(user, {"next"}, {}, 100), newest);
}

// TEST_P tests run only once the suite is instantiated; this macro is where
// ConversationStoreEngines gets its engines.
TESSARO_CHAT_ENGINES(ConversationStoreEngines);

}  // namespace
}  // namespace tessaro::service::testing
