// The conversation store, written once for both engines: the statements are the SQL that SQLite
// and PostgreSQL both speak, and each engine's transaction runs them with the same calls.
#include <limits>
#include <string>
#include <type_traits>

#include "conversations/conversation_store.hpp"
#include "conversations/postgres_conversation_store.hpp"
#include "records/item_ids.hpp"
#include "storage/engine_calls.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::conversations {
namespace {

// This is the shared head of every summary query, and its trailing space lets a WHERE clause
// follow directly. read_summary reads these seven columns by position, so the two must change
// together.
const std::string kSummarySelect =
    "SELECT id, title, model_name, model_type, is_favorite, created_at, active_at "
    "FROM conversations ";

template <typename Row>
ConversationSummary read_summary(const Row& row) {
  // Positions follow kSummarySelect. Any nonzero is_favorite reads as true.
  return ConversationSummary{row.integer(0),      row.text(1),    row.text(2),   row.text(3),
                             row.integer(4) != 0, row.integer(5), row.integer(6)};
}

template <typename Transaction>
std::optional<ConversationSummary> find_summary(Transaction& tx, int64_t user_id,
                                                int64_t conversation_id) {
  // found stays empty when no row has both the id and the user, so another user's conversation
  // looks the same as a missing one.
  std::optional<ConversationSummary> found;
  storage::each_row(
      tx, [&](const auto& row) { found = read_summary(row); },
      kSummarySelect + "WHERE id = $1 AND user_id = $2", conversation_id, user_id);
  return found;
}

template <typename Transaction>
bool owns(Transaction& tx, int64_t user_id, int64_t conversation_id) {
  // Only the presence of a row matters: any row means this user owns the conversation.
  return !tx.query("SELECT 1 FROM conversations WHERE id = $1 AND user_id = $2", conversation_id,
                   user_id)
              .empty();
}

template <typename Transaction>
std::vector<AppendedMessage> insert_messages(Transaction& tx, int64_t conversation_id,
                                             const std::vector<NewMessage>& messages, int64_t now) {
  // Numbering continues after the largest stored idx, and COALESCE gives -1 for an empty
  // conversation so the first message gets idx 0. For example, with idx 0 to 4 stored, three new
  // messages get 5, 6 and 7.
  int64_t idx = tx.query("SELECT COALESCE(MAX(idx), -1) FROM messages WHERE conversation_id = $1",
                         conversation_id)
                    .integer(0, 0);
  std::vector<AppendedMessage> appended;
  appended.reserve(messages.size());
  for (const NewMessage& message : messages) {
    ++idx;
    // RETURNING id hands back each new row's id from the insert itself. The results pair that id
    // with its idx, in the order of the input.
    const auto made = tx.query(
        "INSERT INTO messages (conversation_id, idx, role, html, content, reasoning, is_collapse, "
        "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
        conversation_id, idx, message.role, message.html, message.content, message.reasoning,
        message.collapsed ? 1 : 0, now);
    appended.push_back({made.integer(0, 0), idx});
  }
  return appended;
}

// A message's columns; the content column is named by the caller.
template <typename Row>
StoredMessage read_message(const Row& row) {
  return StoredMessage{row.integer(0), row.integer(1), row.text(2),         row.text(3),
                       row.text(4),    row.text(5),    row.integer(6) != 0, row.integer(7)};
}

// SQLite takes a negative limit for "no limit" and refuses NULL; PostgreSQL takes NULL and
// refuses a negative one.
template <typename Transaction>
std::optional<int64_t> limit_of(std::optional<size_t> count) {
  // A given count is used as the limit unchanged.
  if (count) return static_cast<int64_t>(*count);
  // storage::Transaction is the transaction of the SQLite database type the SQLite factory passes
  // in. Without a count, SQLite gets -1 and PostgreSQL falls through to nullopt.
  if constexpr (std::is_same_v<Transaction, storage::Transaction>) return -1;
  return std::nullopt;
}

template <typename Transaction>
std::vector<StoredMessage> read_messages(Transaction& tx, int64_t conversation_id,
                                         std::optional<size_t> newest) {
  // The newest N are picked in reverse and put back in order, so a long conversation is not
  // read whole for a short context.
  std::vector<StoredMessage> found;
  // For example, with idx 0 to 9 and newest = 3, the inner query yields 9, 8, 7 and the outer one
  // 7, 8, 9. The alias is needed because PostgreSQL requires every subquery in FROM to be named.
  storage::each_row(
      tx, [&](const auto& row) { found.push_back(read_message(row)); },
      "SELECT * FROM (SELECT id, idx, role, html, content, reasoning, is_collapse, created_at "
      "FROM messages WHERE conversation_id = $1 ORDER BY idx DESC LIMIT $2) AS newest "
      "ORDER BY idx",
      conversation_id, limit_of<Transaction>(newest));
  return found;
}

// The messages as they are shown. The context content (which may hold images or the text of
// PDFs) is left in the database unless it may name attached notes.
template <typename Transaction>
std::vector<StoredMessage> read_shown_messages(Transaction& tx, int64_t conversation_id,
                                               const std::optional<MessagePage>& page) {
  std::vector<StoredMessage> found;
  const auto keep = [&](const auto& row) { found.push_back(read_message(row)); };
  // The content column is blanked to '' unless a user message's content contains the text
  // "document". This keeps eight columns in the positions read_message expects, and the trailing
  // space lets ORDER BY or AND follow.
  const std::string columns =
      "SELECT id, idx, role, html, "
      "CASE WHEN role = 'user' AND content LIKE '%\"document\"%' THEN content ELSE '' END, "
      "reasoning, is_collapse, created_at FROM messages WHERE conversation_id = $1 ";
  // Without a page, every message is returned in idx order.
  if (!page) {
    storage::each_row(tx, keep, columns + "ORDER BY idx", conversation_id);
    return found;
  }
  // With no before bound, the int64 maximum lets every idx pass idx < $2. For example, before = 50
  // and count = 20 return idx 30 to 49 in ascending order.
  const int64_t before = page->before.value_or(std::numeric_limits<int64_t>::max());
  storage::each_row(
      tx, keep,
      "SELECT * FROM (" + columns + "AND idx < $2 ORDER BY idx DESC LIMIT $3) AS page ORDER BY idx",
      conversation_id, before, limit_of<Transaction>(page->count));
  return found;
}

// One class serves both engines. Each method uses only read, write and the transaction calls both
// engines share, and the generic lambdas take whichever transaction type the Database gives.
template <typename Database>
class SqlConversationStore final : public ConversationStore {
 public:
  explicit SqlConversationStore(Database& database) : m_db(database) {}

  int64_t create(int64_t user_id, const NewConversation& conversation,
                 const std::vector<NewMessage>& messages, int64_t now) override {
    // Id allocation, the conversation row and its first messages all run inside this one write
    // call.
    return m_db.write([&](auto& tx) {
      const int64_t id = records::next_item_id(tx, "conversation");
      // favorited_at is now only for a favourite and 0 otherwise, as in set_favorite. created_at
      // and active_at both start at now.
      tx.exec(
          "INSERT INTO conversations (id, user_id, title, model_name, model_type, is_favorite, "
          "favorited_at, is_open, created_at, active_at) "
          "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
          id, user_id, conversation.title, conversation.model_name, conversation.model_type,
          conversation.favorite ? 1 : 0, conversation.favorite ? now : 0, conversation.open ? 1 : 0,
          now, now);
      // The appended message ids are dropped, and create returns only the conversation id. An
      // empty messages vector makes a conversation with no messages.
      insert_messages(tx, id, messages, now);
      return id;
    });
  }

  // The statement is chosen before the read. The full list orders by latest activity, favourites
  // order by when they were favourited, and id DESC breaks ties between equal times.
  std::vector<ConversationSummary> list(int64_t user_id, ConversationList which) override {
    const std::string sql =
        kSummarySelect + (which == ConversationList::all
                              ? "WHERE user_id = $1 ORDER BY active_at DESC, id DESC"
                              : "WHERE user_id = $1 AND is_favorite = 1 "
                                "ORDER BY favorited_at DESC, id DESC");
    return m_db.read([&](auto& tx) {
      std::vector<ConversationSummary> found;
      storage::each_row(
          tx, [&](const auto& row) { found.push_back(read_summary(row)); }, sql, user_id);
      return found;
    });
  }

  std::optional<ConversationSummary> find(int64_t user_id, int64_t conversation_id) override {
    return m_db.read([&](auto& tx) { return find_summary(tx, user_id, conversation_id); });
  }

  std::optional<std::vector<StoredMessage>> messages(int64_t user_id, int64_t conversation_id,
                                                     std::optional<size_t> newest) override {
    return m_db.read([&](auto& tx) -> std::optional<std::vector<StoredMessage>> {
      // nullopt marks a missing or foreign conversation. An owned conversation with no messages
      // gives an empty vector instead.
      if (!owns(tx, user_id, conversation_id)) return std::nullopt;
      return read_messages(tx, conversation_id, newest);
    });
  }

  std::optional<OpenedConversation> open(int64_t user_id, int64_t conversation_id,
                                         std::optional<MessagePage> page) override {
    return m_db.read([&](auto& tx) -> std::optional<OpenedConversation> {
      auto summary = find_summary(tx, user_id, conversation_id);
      if (!summary) return std::nullopt;
      // The summary is moved in only after the nullopt check, so the messages are read only for an
      // owned conversation.
      OpenedConversation opened{std::move(*summary),
                                read_shown_messages(tx, conversation_id, page)};
      // A paged open counts every stored message with a separate query, so the total covers
      // messages outside the page. Unpaged, every message was read, so the vector's size is the
      // count.
      opened.message_count =
          page ? tx.query("SELECT COUNT(*) FROM messages WHERE conversation_id = $1",
                          conversation_id)
                     .integer(0, 0)
               : static_cast<int64_t>(opened.messages.size());
      return opened;
    });
  }

  std::optional<std::vector<AppendedMessage>> append(int64_t user_id, int64_t conversation_id,
                                                     const std::vector<NewMessage>& messages,
                                                     int64_t now) override {
    return m_db.write([&](auto& tx) -> std::optional<std::vector<AppendedMessage>> {
      // Ownership is checked before any insert, so nothing is written into another user's
      // conversation.
      if (!owns(tx, user_id, conversation_id)) return std::nullopt;
      auto appended = insert_messages(tx, conversation_id, messages, now);
      // active_at moves to now even when messages is empty, which brings the conversation to the
      // front of the full list.
      tx.exec("UPDATE conversations SET active_at = $1 WHERE id = $2", now, conversation_id);
      return appended;
    });
  }
  using ConversationStore::append;

  // The user_id condition makes another user's conversation match no row, exactly like a missing
  // one.
  bool remove(int64_t user_id, int64_t conversation_id) override {
    return storage::change_one(m_db, "DELETE FROM conversations WHERE id = $1 AND user_id = $2",
                               conversation_id, user_id);
  }

  bool rename(int64_t user_id, int64_t conversation_id, const std::string& title) override {
    return storage::change_one(m_db,
                               "UPDATE conversations SET title = $1 WHERE id = $2 AND user_id = $3",
                               title, conversation_id, user_id);
  }

  bool set_model(int64_t user_id, int64_t conversation_id, const std::string& model_name,
                 const std::string& model_type) override {
    return storage::change_one(
        m_db,
        "UPDATE conversations SET model_name = $1, model_type = $2 WHERE id = $3 AND user_id = $4",
        model_name, model_type, conversation_id, user_id);
  }

  bool set_favorite(int64_t user_id, int64_t conversation_id, bool favorite, int64_t now) override {
    // Making a favourite again moves it to the front; removing keeps nothing of the old time.
    return storage::change_one(m_db,
                               "UPDATE conversations SET is_favorite = $1, favorited_at = $2 "
                               "WHERE id = $3 AND user_id = $4",
                               favorite ? 1 : 0, favorite ? now : 0, conversation_id, user_id);
  }

  // Messages are filtered only by id here, so ownership goes through the subquery of the user's
  // conversation ids. A message in another user's conversation matches nothing.
  bool set_collapsed(int64_t user_id, int64_t message_id, bool collapsed) override {
    return storage::change_one(
        m_db,
        "UPDATE messages SET is_collapse = $1 WHERE id = $2 AND conversation_id IN "
        "(SELECT id FROM conversations WHERE user_id = $3)",
        collapsed ? 1 : 0, message_id, user_id);
  }

  // Returns every message of every conversation the user owns, grouped by conversation id and in
  // idx order within each. Unlike open, the full content column is read.
  std::vector<ConversationMessage> all_messages(int64_t user_id) override {
    return m_db.read([&](auto& tx) {
      std::vector<ConversationMessage> found;
      storage::each_row(
          tx,
          [&](const auto& row) {
            // Column order here is conversation_id, id, role, content, html.
            found.push_back(ConversationMessage{row.integer(0), row.integer(1), row.text(2),
                                                row.text(3), row.text(4)});
          },
          "SELECT m.conversation_id, m.id, m.role, m.content, m.html FROM messages m "
          "JOIN conversations c ON c.id = m.conversation_id WHERE c.user_id = $1 "
          "ORDER BY c.id, m.idx",
          user_id);
      return found;
    });
  }

 private:
  // The store holds a reference, so the database given to the factory must outlive it.
  Database& m_db;
};

}  // namespace

// Both factories build the same template; only the Database type differs.
std::unique_ptr<ConversationStore> make_sqlite_conversation_store(storage::Database& database) {
  return std::make_unique<SqlConversationStore<storage::Database>>(database);
}

std::unique_ptr<ConversationStore> make_postgres_conversation_store(
    storage::postgres::Database& database) {
  return std::make_unique<SqlConversationStore<storage::postgres::Database>>(database);
}

}  // namespace tessaro::service::conversations
