#pragma once

// The messages of an opened conversation written straight as the reply's text: a conversation
// of a thousand answers runs to megabytes, and a tree of values for it costs more than reading
// it from the database.

#include <string>

#include "conversations/conversation_store.hpp"

namespace tessaro::service::conversations {

// The envelope of get_chat_messages_html_by_id: byte for byte what the envelope's writer makes
// of `Result` (message_json of each message) and the conversation's chat_id, chat_title,
// model_name and model_type; with `message_count` as well when `paged`.
std::string message_list_envelope(const OpenedConversation& opened, bool paged);

}  // namespace tessaro::service::conversations
