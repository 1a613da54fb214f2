#pragma once

// The chat call (`/api/vip/ai/chats` with `stream` false): the user's message stored, the
// conversation's model asked with the stored context, the answer stored and returned as HTML.

#include <functional>
#include <variant>
#include <vector>

#include "ai/context_window.hpp"
#include "ai/markdown_html.hpp"
#include "ai/model_directory.hpp"
#include "ai/openai_client.hpp"
#include "ai/vendor_access.hpp"
#include "conversations/conversation_store.hpp"
#include "core/call.hpp"
#include "core/log.hpp"
#include "core/reply.hpp"

namespace tessaro::service::ai {

// A title must not hold up an answer; a suggestion is short and only useful while it is quick.
enum class CompletionPurpose { answer, title, suggestion };

using CompleteFunction = std::function<std::variant<Completion, VendorError>(
    const ModelRoute& model, const std::vector<ChatMessage>& messages, CompletionPurpose purpose)>;

// The vendor call with the time-outs (and, for a suggestion, the length) of each purpose,
// through the access's gate.
CompleteFunction vendor_completion(VendorAccess access);

struct ChatServices {
  conversations::ConversationStore& conversations;
  ModelDirectory& models;
  CompleteFunction complete;
  CodeIdSource code_ids;
  Logger& log;
  ContextBudget budget;
};

Reply answer_chat(const ChatServices& services, const Call& call);

// The envelope Status a vendor failure is answered with.
int status_for(const VendorError& error);

}  // namespace tessaro::service::ai
