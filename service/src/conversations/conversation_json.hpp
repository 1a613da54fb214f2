#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "conversations/conversation_store.hpp"

namespace tessaro::service::conversations {

// A summary as the interface lists it.
nlohmann::json summary_json(const ConversationSummary& summary);

// The notes a user message was sent with: its content parts of type "document" (id and name).
// Content is parsed only when it may hold one, as it can be large (images, PDF text).
nlohmann::json attached_documents(const StoredMessage& message);

// A message record as the interface shows it; the stored context content stays inside.
nlohmann::json message_json(const StoredMessage& message);

// Reads the `chat_content` of a new conversation: an array of message records (`role`
// "user"/"assistant", `message_html`, optional `content` and `reasoning_content`). Returns the
// messages, each shown as the text of its `message_html` rendered by the service, or a Chinese
// message saying what is wrong.
struct InitialMessages {
  std::vector<NewMessage> messages;
  std::optional<std::string> problem;
};
InitialMessages initial_messages(const nlohmann::json& chat_content);

}  // namespace tessaro::service::conversations
