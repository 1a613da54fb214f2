/*
 * Implements the conversation store for SQLite alone, using ? placeholders and prepared statements
 * stepped row by row. Each method of SqliteConversationStore runs inside m_db.read or m_db.write
 * and passes that transaction to the free helpers. owns guards reading and appending messages,
 * insert_messages numbers new messages after the largest stored idx, and read_messages returns the
 * newest messages in ascending order. Ownership comes from a user_id condition in each statement
 * or check.
 */
#include "conversations/conversation_store.hpp"
#include "records/item_ids.hpp"

namespace tessaro::service::conversations {
namespace {

using storage::Statement;
using storage::Transaction;

// Columns are listed in the order read_summary reads them by position, and each query splices this
// list between SELECT and FROM.
constexpr const char* kSummaryColumns =
    "id, title, model_name, model_type, is_favorite, created_at, active_at";

ConversationSummary read_summary(const Statement& row) {
  // Any nonzero is_favorite reads as true.
  return ConversationSummary{row.integer(0),      row.text(1),    row.text(2),   row.text(3),
                             row.integer(4) != 0, row.integer(5), row.integer(6)};
}

bool owns(Transaction& tx, int64_t user_id, int64_t conversation_id) {
  // step() is true when a row came back, meaning a conversation with both this id and this user
  // exists.
  return tx.prepare("SELECT 1 FROM conversations WHERE id = ? AND user_id = ?")
      .bind_all(conversation_id, user_id)
      .step();
}

std::vector<AppendedMessage> insert_messages(Transaction& tx, int64_t conversation_id,
                                             const std::vector<NewMessage>& messages, int64_t now) {
  // COALESCE gives -1 for a conversation with no messages, so numbering starts at 0. For example,
  // with idx 0 to 2 stored, two new messages get 3 and 4.
  auto last = tx.prepare("SELECT COALESCE(MAX(idx), -1) FROM messages WHERE conversation_id = ?");
  last.bind_all(conversation_id).step();
  int64_t idx = last.integer(0);
  std::vector<AppendedMessage> appended;
  appended.reserve(messages.size());
  for (const NewMessage& message : messages) {
    ++idx;
    tx.exec(
        "INSERT INTO messages (conversation_id, idx, role, html, content, reasoning, is_collapse, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        conversation_id, idx, message.role, message.html, message.content, message.reasoning,
        message.collapsed ? 1 : 0, now);
    // last_insert_id is read right after each insert and before the next, so each id belongs to
    // its own row.
    appended.push_back({tx.last_insert_id(), idx});
  }
  return appended;
}

std::vector<StoredMessage> read_messages(Transaction& tx, int64_t conversation_id,
                                         std::optional<size_t> newest) {
  // The newest N are picked in reverse and put back in order, so a long conversation is not
  // read whole for a short context.
  auto rows = tx.prepare(
      "SELECT * FROM (SELECT id, idx, role, html, content, reasoning, is_collapse, created_at "
      "FROM messages WHERE conversation_id = ? ORDER BY idx DESC LIMIT ?) ORDER BY idx");
  // SQLite treats a negative LIMIT as no limit, so an empty newest returns every message. For
  // example, with newest = 3 over idx 0 to 9, the inner query yields 9, 8, 7 and the outer one 7,
  // 8, 9.
  rows.bind_all(conversation_id, newest ? static_cast<int64_t>(*newest) : int64_t{-1});
  std::vector<StoredMessage> found;
  while (rows.step()) {
    // Columns are read by position: id, idx, role, html, content, reasoning, is_collapse,
    // created_at. Here the full content is read.
    found.push_back(StoredMessage{rows.integer(0), rows.integer(1), rows.text(2), rows.text(3),
                                  rows.text(4), rows.text(5), rows.integer(6) != 0,
                                  rows.integer(7)});
  }
  return found;
}

class SqliteConversationStore final : public ConversationStore {
 public:
  explicit SqliteConversationStore(storage::Database& database) : m_db(database) {}

  int64_t create(int64_t user_id, const NewConversation& conversation,
                 const std::vector<NewMessage>& messages, int64_t now) override {
    // Id allocation, the conversation row and its messages all run inside the one write call.
    // favorited_at is now only for a favourite and 0 otherwise.
    return m_db.write([&](Transaction& tx) {
      const int64_t id = records::next_item_id(tx, "conversation");
      tx.exec(
          "INSERT INTO conversations (id, user_id, title, model_name, model_type, is_favorite, "
          "favorited_at, is_open, created_at, active_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          id, user_id, conversation.title, conversation.model_name, conversation.model_type,
          conversation.favorite ? 1 : 0, conversation.favorite ? now : 0, conversation.open ? 1 : 0,
          now, now);
      // The returned message ids are dropped. An empty messages vector leaves the conversation
      // with none.
      insert_messages(tx, id, messages, now);
      return id;
    });
  }

  std::vector<ConversationSummary> list(int64_t user_id, ConversationList which) override {
    // The full list orders by latest activity and favourites by when they were favourited. id DESC
    // breaks ties between equal times.
    const std::string sql =
        which == ConversationList::all
            ? std::string("SELECT ") + kSummaryColumns +
                  " FROM conversations WHERE user_id = ? ORDER BY active_at DESC, id DESC"
            : std::string("SELECT ") + kSummaryColumns +
                  " FROM conversations WHERE user_id = ? AND is_favorite = 1 "
                  "ORDER BY favorited_at DESC, id DESC";
    return m_db.read([&](Transaction& tx) {
      std::vector<ConversationSummary> found;
      auto rows = tx.prepare(sql);
      rows.bind_all(user_id);
      while (rows.step()) found.push_back(read_summary(rows));
      return found;
    });
  }

  std::optional<ConversationSummary> find(int64_t user_id, int64_t conversation_id) override {
    return m_db.read([&](Transaction& tx) -> std::optional<ConversationSummary> {
      auto row = tx.prepare(std::string("SELECT ") + kSummaryColumns +
                            " FROM conversations WHERE id = ? AND user_id = ?");
      // No row means the conversation is missing or belongs to another user; both give nullopt.
      if (!row.bind_all(conversation_id, user_id).step()) return std::nullopt;
      return read_summary(row);
    });
  }

  std::optional<std::vector<StoredMessage>> messages(int64_t user_id, int64_t conversation_id,
                                                     std::optional<size_t> newest) override {
    return m_db.read([&](Transaction& tx) -> std::optional<std::vector<StoredMessage>> {
      // nullopt marks a conversation the user does not own, unlike an owned conversation with no
      // messages, which gives an empty vector.
      if (!owns(tx, user_id, conversation_id)) return std::nullopt;
      return read_messages(tx, conversation_id, newest);
    });
  }

  std::optional<OpenedConversation> open(int64_t user_id, int64_t conversation_id) override {
    return m_db.read([&](Transaction& tx) -> std::optional<OpenedConversation> {
      auto row = tx.prepare(std::string("SELECT ") + kSummaryColumns +
                            " FROM conversations WHERE id = ? AND user_id = ?");
      // The summary is read from this statement's row before the messages are loaded in the same
      // transaction. nullopt for newest means every message, with full content.
      if (!row.bind_all(conversation_id, user_id).step()) return std::nullopt;
      OpenedConversation opened{read_summary(row), {}};
      opened.messages = read_messages(tx, conversation_id, std::nullopt);
      return opened;
    });
  }

  std::optional<std::vector<AppendedMessage>> append(int64_t user_id, int64_t conversation_id,
                                                     const std::vector<NewMessage>& messages,
                                                     int64_t now) override {
    return m_db.write([&](Transaction& tx) -> std::optional<std::vector<AppendedMessage>> {
      // Ownership is checked before any write. active_at then moves to now even when messages is
      // empty.
      if (!owns(tx, user_id, conversation_id)) return std::nullopt;
      auto appended = insert_messages(tx, conversation_id, messages, now);
      tx.exec("UPDATE conversations SET active_at = ? WHERE id = ?", now, conversation_id);
      return appended;
    });
  }
  using ConversationStore::append;

  bool remove(int64_t user_id, int64_t conversation_id) override {
    // The user_id condition makes another user's conversation match no row, the same as a missing
    // one.
    return m_db.change("DELETE FROM conversations WHERE id = ? AND user_id = ?", conversation_id,
                       user_id);
  }

  bool rename(int64_t user_id, int64_t conversation_id, const std::string& title) override {
    return m_db.change("UPDATE conversations SET title = ? WHERE id = ? AND user_id = ?", title,
                       conversation_id, user_id);
  }

  bool set_model(int64_t user_id, int64_t conversation_id, const std::string& model_name,
                 const std::string& model_type) override {
    return m_db.change(
        "UPDATE conversations SET model_name = ?, model_type = ? WHERE id = ? AND user_id = ?",
        model_name, model_type, conversation_id, user_id);
  }

  bool set_favorite(int64_t user_id, int64_t conversation_id, bool favorite, int64_t now) override {
    // Making a favourite again moves it to the front; removing keeps nothing of the old time.
    return m_db.change(
        "UPDATE conversations SET is_favorite = ?, favorited_at = ? WHERE id = ? AND user_id = ?",
        favorite ? 1 : 0, favorite ? now : 0, conversation_id, user_id);
  }

  // Messages are matched only by id, so ownership goes through the subquery of the user's
  // conversation ids.
  bool set_collapsed(int64_t user_id, int64_t message_id, bool collapsed) override {
    return m_db.change(
        "UPDATE messages SET is_collapse = ? WHERE id = ? AND conversation_id IN "
        "(SELECT id FROM conversations WHERE user_id = ?)",
        collapsed ? 1 : 0, message_id, user_id);
  }

  // Returns every message of the user's conversations, grouped by conversation id and in idx
  // order, with full content.
  std::vector<ConversationMessage> all_messages(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) {
      auto rows = tx.prepare(
          "SELECT m.conversation_id, m.id, m.role, m.content, m.html FROM messages m "
          "JOIN conversations c ON c.id = m.conversation_id WHERE c.user_id = ? "
          "ORDER BY c.id, m.idx");
      rows.bind_all(user_id);
      std::vector<ConversationMessage> found;
      while (rows.step()) {
        found.push_back(ConversationMessage{rows.integer(0), rows.integer(1), rows.text(2),
                                            rows.text(3), rows.text(4)});
      }
      return found;
    });
  }

 private:
  // The store holds a reference and does not own the database, which must outlive it.
  storage::Database& m_db;
};

}  // namespace

// The factory returns the SQLite-only class behind the common interface.
std::unique_ptr<ConversationStore> make_sqlite_conversation_store(storage::Database& database) {
  return std::make_unique<SqliteConversationStore>(database);
}

}  // namespace tessaro::service::conversations
