// The conversation store as the AI call uses it: appending, the newest messages for context,
// and the owner check on every function.
#include <gtest/gtest.h>

#include "conversations/conversation_store.hpp"
#include "migrated_database.hpp"

namespace tessaro::service::testing {
namespace {

using conversations::NewConversation;
using conversations::NewMessage;

// Checks the SQLite conversation store directly on a migrated database: consecutive positions for
// appended messages, the newest-N read used for the AI call's context, and refusal of every call
// by a user who does not own the conversation. store is built from the fixture's database in a
// member initialiser, so each test gets its own store. text keeps the message as HTML in html and
// as a JSON-encoded string in content, which the assertions compare through json(...).dump().
class ConversationStoreTest : public MigratedDatabase {
 protected:
  static NewMessage text(const std::string& role, const std::string& said) {
    return NewMessage{role, "<p>" + said + "</p>", json(said).dump(), "", false};
  }

  std::unique_ptr<conversations::ConversationStore> store =
      conversations::make_sqlite_conversation_store(*database);
};

TEST_F(ConversationStoreTest, AppendedMessagesGetConsecutivePositionsAndTheNewestComeInOrder) {
  const int64_t id = store->create(1, NewConversation{"对话"}, {text("user", "一")}, 100);
  const auto appended = store->append(
      1, id, {text("assistant", "二"), text("user", "三"), text("assistant", "四")}, 200);
  ASSERT_TRUE(appended.has_value());
  ASSERT_EQ(appended->size(), 3u);
  EXPECT_EQ((*appended)[0].idx, 1);
  EXPECT_EQ((*appended)[2].idx, 3);
  EXPECT_LT((*appended)[0].id, (*appended)[1].id);

  // Of four messages the newest two are 三 then 四, oldest first.
  const auto newest = store->messages(1, id, 2);
  ASSERT_TRUE(newest.has_value());
  ASSERT_EQ(newest->size(), 2u);
  EXPECT_EQ((*newest)[0].content, json("三").dump());
  EXPECT_EQ((*newest)[1].html, "<p>四</p>");
  EXPECT_EQ(store->messages(1, id)->size(), 4u);
  // The append's time 200 becomes the conversation's active_at.
  EXPECT_EQ(store->find(1, id)->active_at, 200);
}

TEST_F(ConversationStoreTest, AnotherUsersConversationIsAbsentAndStaysUnchanged) {
  const int64_t id = store->create(1, NewConversation{"一号的"}, {}, 100);
  EXPECT_FALSE(store->find(2, id).has_value());
  EXPECT_FALSE(store->messages(2, id).has_value());
  EXPECT_FALSE(store->append(2, id, text("user", "闯入"), 200).has_value());
  EXPECT_FALSE(store->rename(2, id, "改名"));
  EXPECT_FALSE(store->remove(2, id));
  // The refused append left the owner's conversation empty, and its title is unchanged.
  EXPECT_TRUE(store->messages(1, id)->empty());
  EXPECT_EQ(store->find(1, id)->title, "一号的");
  EXPECT_TRUE(store->all_messages(2).empty());
}

}  // namespace
}  // namespace tessaro::service::testing
