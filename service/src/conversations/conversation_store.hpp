#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::conversations {

// The model a conversation starts with until the user picks another.
inline constexpr const char* kDefaultModelName = "gpt-4o-mini";
inline constexpr const char* kDefaultModelType = "openai";

struct ConversationSummary {
  int64_t id = 0;
  std::string title;
  std::string model_name;  // the label of the chosen model
  std::string model_type;  // that model's type value
  bool favorite = false;
  int64_t created_at = 0;
  int64_t active_at = 0;  // creation or the newest message
};

struct NewConversation {
  std::string title;
  std::string model_name = kDefaultModelName;
  std::string model_type = kDefaultModelType;
  bool favorite = false;
  bool open = false;
};

struct NewMessage {
  std::string role;     // "user" or "assistant"
  std::string html;     // what the interface shows
  std::string content;  // JSON text: the content parts or a string, sent to models as context
  std::string reasoning;
  bool collapsed = false;
};

struct StoredMessage {
  int64_t id = 0;
  int64_t idx = 0;  // position in the conversation, from 0
  std::string role;
  std::string html;
  std::string content;
  std::string reasoning;
  bool collapsed = false;
  int64_t created_at = 0;
};

struct AppendedMessage {
  int64_t id = 0;
  int64_t idx = 0;
};

// A message of any role (user or assistant) with the conversation it belongs to, across all of
// one user's conversations.
struct ConversationMessage {
  int64_t conversation_id = 0;
  int64_t message_id = 0;
  std::string role;
  std::string content;
  std::string html;
};

enum class ConversationList { all, favorites };

struct OpenedConversation {
  ConversationSummary summary;
  // Oldest first. Read to be shown: a message's `content` is kept only when it may name
  // attached notes (a user's message mentioning "document"), and is empty otherwise.
  std::vector<StoredMessage> messages;
  int64_t message_count = 0;  // of the whole conversation, also when only a page was read
};

// The newest `count` messages (all when absent) of a conversation, or of those before position
// `before`.
struct MessagePage {
  std::optional<size_t> count;
  std::optional<int64_t> before;
};

// Conversations and their messages. Every function is one transaction and checks the owner:
// a conversation or message of another user is treated exactly like an absent one. Times are
// Unix seconds.
class ConversationStore {
 public:
  virtual ~ConversationStore() = default;

  // Creates a conversation with its first messages (may be none); returns its id.
  virtual int64_t create(int64_t user_id, const NewConversation& conversation,
                         const std::vector<NewMessage>& messages, int64_t now) = 0;

  // The user's conversations, most recently active first; favourites in the order they were
  // made favourites, newest first.
  virtual std::vector<ConversationSummary> list(int64_t user_id, ConversationList which) = 0;

  // One conversation of the user (title, model label and type); nullopt when absent.
  virtual std::optional<ConversationSummary> find(int64_t user_id, int64_t conversation_id) = 0;

  // The conversation's messages, oldest first: all of them, or only the newest `newest` ones
  // (still oldest first). nullopt when the conversation is absent.
  virtual std::optional<std::vector<StoredMessage>> messages(
      int64_t user_id, int64_t conversation_id, std::optional<size_t> newest = std::nullopt) = 0;

  // The conversation with all its messages, or with one page of them, read together; nullopt
  // when absent.
  virtual std::optional<OpenedConversation> open(
      int64_t user_id, int64_t conversation_id, std::optional<MessagePage> page = std::nullopt) = 0;

  // Appends the messages in order at the end of the conversation and marks it active; returns
  // their ids and positions, or nullopt when the conversation is absent (nothing is written).
  virtual std::optional<std::vector<AppendedMessage>> append(
      int64_t user_id, int64_t conversation_id, const std::vector<NewMessage>& messages,
      int64_t now) = 0;
  // The same for one message.
  std::optional<AppendedMessage> append(int64_t user_id, int64_t conversation_id,
                                        const NewMessage& message, int64_t now) {
    auto done = append(user_id, conversation_id, std::vector<NewMessage>{message}, now);
    if (!done) return std::nullopt;
    return done->front();
  }

  // Each returns false when the conversation (or message) is absent; nothing changes then.
  virtual bool remove(int64_t user_id, int64_t conversation_id) = 0;
  virtual bool rename(int64_t user_id, int64_t conversation_id, const std::string& title) = 0;
  virtual bool set_model(int64_t user_id, int64_t conversation_id, const std::string& model_name,
                         const std::string& model_type) = 0;
  virtual bool set_favorite(int64_t user_id, int64_t conversation_id, bool favorite,
                            int64_t now) = 0;
  virtual bool set_collapsed(int64_t user_id, int64_t message_id, bool collapsed) = 0;

  // Every message of every conversation of the user, oldest conversation first.
  virtual std::vector<ConversationMessage> all_messages(int64_t user_id) = 0;
};

std::unique_ptr<ConversationStore> make_sqlite_conversation_store(storage::Database& database);

}  // namespace tessaro::service::conversations
