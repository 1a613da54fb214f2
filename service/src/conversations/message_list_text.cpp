/*
 * Writes the reply listing an opened conversation's messages directly as JSON text, with each
 * object's members in name order. message_list_envelope reserves a buffer sized from the title and
 * the message bodies. It then fills the Result array with one object per message from
 * append_message, and appends the conversation's id, title and model after the array.
 * message_count is written only for a paged reply.
 */
#include "conversations/message_list_text.hpp"

#include <nlohmann/json.hpp>

#include "conversations/conversation_json.hpp"
#include "core/json_text.hpp"

namespace tessaro::service::conversations {
namespace {

// Members in the writer's order, which is by name.
void append_message(std::string& out, const StoredMessage& message) {
  out.push_back('{');
  // The member is left out entirely when there are no attached documents, so "created_time" then
  // opens the object with no comma before it.
  if (const nlohmann::json documents = attached_documents(message); !documents.empty()) {
    out.append(R"("attached_documents":)");
    // The dump has no indentation and ensure_ascii is off. Invalid UTF-8 is replaced by the
    // replacement character instead of throwing.
    out.append(documents.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    out.push_back(',');
  }
  out.append(R"("created_time":)");
  json_text::append_iso_time(out, message.created_at);
  out.append(message.collapsed ? R"(,"is_collapse":true)" : R"(,"is_collapse":false)");
  out.append(R"(,"message_html":)");
  json_text::append_string(out, message.html);
  out.append(R"(,"message_id":)");
  out.append(std::to_string(message.id));
  out.append(R"(,"message_idx":)");
  out.append(std::to_string(message.idx));
  out.append(R"(,"reasoning_content":)");
  json_text::append_string(out, message.reasoning);
  out.append(R"(,"role":)");
  json_text::append_string(out, message.role);
  out.push_back('}');
}

}  // namespace

std::string message_list_envelope(const OpenedConversation& opened, bool paged) {
  // The reservation is only an estimate, and appending past it still works. For example, a 10-byte
  // title and two messages with 1000 and 500 bytes of html and no reasoning reserve 266 + 1200 +
  // 700 = 2166 bytes.
  size_t size = 256 + opened.summary.title.size();
  for (const StoredMessage& message : opened.messages) {
    size += 200 + message.html.size() + message.reasoning.size();
  }
  std::string out;
  out.reserve(size);
  out.append(R"({"Message":"","Result":[)");
  for (size_t i = 0; i < opened.messages.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_message(out, opened.messages[i]);
  }
  out.append(R"(],"Status":200,"chat_id":)");
  out.append(std::to_string(opened.summary.id));
  out.append(R"(,"chat_title":)");
  json_text::append_string(out, opened.summary.title);
  // By name order, message_count falls between chat_title and model_name, so it is written here
  // only when paged.
  if (paged) {
    out.append(R"(,"message_count":)");
    out.append(std::to_string(opened.message_count));
  }
  out.append(R"(,"model_name":)");
  json_text::append_string(out, opened.summary.model_name);
  out.append(R"(,"model_type":)");
  json_text::append_string(out, opened.summary.model_type);
  out.push_back('}');
  return out;
}

}  // namespace tessaro::service::conversations
