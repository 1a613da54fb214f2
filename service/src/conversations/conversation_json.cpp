/*
 * Converts conversation records between the store's structs and the interface's JSON. summary_json
 * and message_json write stored rows with the interface's member names, times through
 * records::iso_time and is_favorite as 1 or 0. attached_documents pulls document parts out of a
 * user message's stored content. initial_messages goes the other way: it validates a client's
 * chat_content and builds NewMessage values whose html the service re-renders from the text of the
 * client's HTML.
 */
#include "conversations/conversation_json.hpp"

#include "conversations/client_message_html.hpp"
#include "records/iso_time.hpp"

namespace tessaro::service::conversations {

nlohmann::json summary_json(const ConversationSummary& summary) {
  return {{"chat_id", summary.id},
          {"chat_title", summary.title},
          {"model_name", summary.model_name},
          {"model_type", summary.model_type},
          {"is_favorite", summary.favorite ? 1 : 0},
          {"created_time", records::iso_time(summary.created_at)},
          {"updated_time", records::iso_time(summary.active_at)}};
}

nlohmann::json attached_documents(const StoredMessage& message) {
  nlohmann::json out = nlohmann::json::array();
  // A plain text search avoids parsing content that cannot hold a document part. Assistant
  // messages never report documents.
  if (message.role != "user" || message.content.find("\"document\"") == std::string::npos) {
    return out;
  }
  // The parse is non-throwing. Content that is not an array, such as a stored JSON string, gives
  // an empty list.
  const auto parts = nlohmann::json::parse(message.content, nullptr, false);
  if (!parts.is_array()) return out;
  for (const auto& part : parts) {
    if (!part.is_object() || part.value("type", nlohmann::json()) != "document") continue;
    const auto id = part.find("document_id");
    const auto name = part.find("name");
    // A part without an integer document_id is skipped; a missing or non-string name becomes "".
    if (id == part.end() || !id->is_number_integer()) continue;
    out.push_back({{"id", *id},
                   {"name", name != part.end() && name->is_string() ? *name : nlohmann::json("")}});
  }
  return out;
}

nlohmann::json message_json(const StoredMessage& message) {
  nlohmann::json out = {{"message_id", message.id},
                        {"message_idx", message.idx},
                        {"role", message.role},
                        {"message_html", message.html},
                        {"reasoning_content", message.reasoning},
                        {"is_collapse", message.collapsed},
                        {"created_time", records::iso_time(message.created_at)}};
  // Only when there are any, so older clients see the record they always did.
  auto documents = attached_documents(message);
  if (!documents.empty()) out["attached_documents"] = std::move(documents);
  return out;
}

// Records are checked in order, and the first bad one returns with problem set; add_chat then
// rejects the whole request.
InitialMessages initial_messages(const nlohmann::json& chat_content) {
  InitialMessages out;
  if (!chat_content.is_array()) {
    out.problem = "对话内容（chat_content）必须是数组";
    return out;
  }
  for (const auto& record : chat_content) {
    const auto role = record.is_object() ? record.find("role") : record.end();
    const auto html = record.is_object() ? record.find("message_html") : record.end();
    if (!record.is_object() || role == record.end() || !role->is_string() ||
        (*role != "user" && *role != "assistant") || html == record.end() || !html->is_string()) {
      out.problem =
          "对话内容（chat_content）的每一项都必须有 role（user 或 assistant）和 message_html";
      return out;
    }
    NewMessage message;
    message.role = role->get<std::string>();
    // The page shows message_html as HTML: what a client sends is taken as text and rendered
    // here, so no markup of a client's choosing reaches it.
    const std::string text = html_message_text(html->get<std::string>());
    message.html = text_message_html(text);
    // Without its own context content a message is remembered by its text.
    const auto content = record.find("content");
    // A non-null content is stored as its own JSON text, of any type. Otherwise the extracted text
    // is stored as a JSON string: text hi becomes "\"hi\"".
    message.content = content != record.end() && !content->is_null() ? content->dump()
                                                                     : nlohmann::json(text).dump();
    const auto reasoning = record.find("reasoning_content");
    // An absent or null reasoning_content leaves reasoning empty; any non-string value is
    // rejected.
    if (reasoning != record.end() && !reasoning->is_null() && !reasoning->is_string()) {
      out.problem = "对话内容（chat_content）中的 reasoning_content 必须是文本";
      return out;
    }
    if (reasoning != record.end() && reasoning->is_string()) {
      message.reasoning = reasoning->get<std::string>();
    }
    out.messages.push_back(std::move(message));
  }
  return out;
}

}  // namespace tessaro::service::conversations
