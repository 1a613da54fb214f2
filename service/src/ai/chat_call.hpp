#pragma once

// The chat call (`/api/vip/ai/chats` with a `chat_id`): the user's message stored, the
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
#include "documents/document_store.hpp"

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
  documents::DocumentStore& documents;  // notes attached to a message are read from here
};

// The call answered with one envelope once the whole answer is in.
Reply answer_chat(const ChatServices& services, const Call& call);

// A chat request accepted: its user message stored and its model found. Both forms of the call
// (one envelope, or a line stream) go through the same steps around the vendor's answer.
struct ChatTurn {
  int64_t user = 0;
  int64_t chat_id = 0;
  int64_t now_seconds = 0;
  std::string label;  // the model as the conversation names it
  ModelRoute model;
  std::vector<ChatMessage> request;  // the context, then the new message (attached notes first)
  std::string question;              // the user's text, for a title
  bool wants_title = false;          // still untitled and never answered
};

// Reads the request and stores the user's message, or the failure to answer with. Once the
// message is stored it stays, whatever happens to the answer.
std::variant<ChatTurn, Reply> begin_chat_turn(const ChatServices& services, const Call& call);

// What the vendor said. A cut-off answer is what arrived before the stream broke or the reader
// left: stored with a visible note, never as a complete answer, and with no title proposed.
struct ChatAnswer {
  std::string content;    // as the vendor sent it, an inline <think> block included
  std::string reasoning;  // the vendor's separate reasoning field
  bool cut_off = false;
};

// Appended to the HTML of a cut-off answer.
inline constexpr const char* kCutOffNoteHtml = "<p class=\"cut-off-note\">（回答已中断）</p>";

// The answer stored and its envelope: `Result` HTML, `ReasonContent`, `message_id`,
// `message_idx`, `is_collapse`, `chat_id`, `new_title` for a conversation's first complete answer,
// and `cut_off` true for a cut-off one.
Reply store_chat_answer(const ChatServices& services, const ChatTurn& turn,
                        const ChatAnswer& answer);

// Whether a cut-off answer holds anything worth storing.
bool worth_storing(const ChatAnswer& answer);

// The failure's envelope, logged without the vendor's text (it may quote the request).
Reply chat_vendor_failure(const ChatServices& services, const ChatTurn& turn,
                          const VendorError& error);

// The envelope Status a vendor failure is answered with.
int status_for(const VendorError& error);

}  // namespace tessaro::service::ai
