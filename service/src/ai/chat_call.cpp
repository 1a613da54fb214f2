/*
 * Carries the chat call from request to stored answer. begin_chat_turn checks the body, the
 * conversation and its attached notes, reads the earlier messages, stores the user's message and
 * finds the model, giving back a ChatTurn or the failure reply. answer_chat asks the vendor
 * through the function made by vendor_completion and hands the completion to store_chat_answer,
 * which stores the assistant message, builds the envelope and may propose a title.
 * chat_vendor_failure and status_for turn vendor errors into envelopes, and worth_storing decides
 * whether a partial answer is kept. Context is read before the question is appended, and the
 * question stays stored even when the model lookup or vendor call then fails.
 */
#include "ai/chat_call.hpp"

#include "ai/document_context.hpp"
#include "ai/reasoning_split.hpp"
#include "ai/title_proposal.hpp"
#include "ai/user_turn.hpp"
#include "core/fields.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kAbsent = "对话不存在或已删除";
// A suggestion runs to the next punctuation mark: a few words.
constexpr int kSuggestionMaxTokens = 64;

// These names go only into log lines; a kind value outside the switch logs as "failed".
const char* kind_name(VendorError::Kind kind) {
  switch (kind) {
    case VendorError::Kind::key_refused:
      return "key refused";
    case VendorError::Kind::timed_out:
      return "timed out";
    case VendorError::Kind::unreachable:
      return "unreachable";
    case VendorError::Kind::vendor_error:
      return "vendor error";
    case VendorError::Kind::bad_reply:
      return "bad reply";
    case VendorError::Kind::too_slow:
      return "too slow";
    case VendorError::Kind::address_refused:
      return "address refused";
    case VendorError::Kind::bad_header:
      return "control characters in a header value";
    case VendorError::Kind::busy:
      return "too many calls at once";
    case VendorError::Kind::not_openai_api:
      return "not an OpenAI-compatible API";
  }
  return "failed";
}

// A title for a conversation still called kUntitled after its first answer.
std::string propose_title(const ChatServices& services, const ModelRoute& model,
                          const std::string& question, const std::string& answer) {
  // The title is asked of the same model as the answer, with the title purpose's shorter
  // time-outs.
  const auto proposal =
      services.complete(model, title_request(question, answer), CompletionPurpose::title);
  if (const auto* completion = std::get_if<Completion>(&proposal)) {
    std::string title = clean_title(completion->content);
    // A cleaned title that comes out empty, like a failed call, falls back to fallback_title; the
    // failure is logged by kind only.
    if (!title.empty()) return title;
  } else {
    services.log.warn(std::string("title proposal failed: ") +
                      kind_name(std::get<VendorError>(proposal).kind));
  }
  return fallback_title(question, answer);
}

}  // namespace

CompleteFunction vendor_completion(VendorAccess access) {
  return [access](const ModelRoute& model, const std::vector<ChatMessage>& messages,
                  CompletionPurpose purpose) {
    // The answer purpose keeps the default VendorTimeouts and sets no token limit.
    VendorTimeouts timeouts;
    std::optional<int> max_tokens;
    if (purpose == CompletionPurpose::title) timeouts = VendorTimeouts{15000ms, 30000ms, {}};
    if (purpose == CompletionPurpose::suggestion) {
      timeouts = VendorTimeouts{10000ms, 30000ms, {}};
      max_tokens = kSuggestionMaxTokens;
    }
    VendorEndpoint endpoint = model.endpoint;
    endpoint.private_network_allowed = access.private_network_allowed;
    return through_gate<Completion>(access, [&] {
      return complete_chat(endpoint, model.vendor_model, messages, timeouts, max_tokens);
    });
  };
}

// Key, address and header failures give 403 because the user can fix them in the provider
// settings; time-outs give 504, a busy gate 429, everything else 502.
int status_for(const VendorError& error) {
  switch (error.kind) {
    case VendorError::Kind::key_refused:
      return 403;
    case VendorError::Kind::timed_out:
    case VendorError::Kind::too_slow:
      return 504;
    case VendorError::Kind::address_refused:
    case VendorError::Kind::bad_header:
      return 403;  // the provider's settings, like a missing model: the user can fix them
    case VendorError::Kind::busy:
      return 429;
    default:
      return 502;
  }
}

std::variant<ChatTurn, Reply> begin_chat_turn(const ChatServices& services, const Call& call) {
  Fields in(call.body);
  const std::string requested_model = in.optional_text("model", "模型").value_or("");
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  const json messages = in.value("messages", "消息");
  in.optional_flag("stream", "流式回复");
  // Any field error above ends the call here, before the conversation is looked up or anything is
  // stored.
  if (!in.ok()) return in.error();

  ChatTurn turn;
  turn.user = call.user();
  turn.chat_id = chat_id;
  turn.now_seconds = call.now_seconds();
  const auto conversation = services.conversations.find(turn.user, chat_id);
  if (!conversation) return Reply::fail(404, kAbsent);

  auto read = read_user_turn(messages);
  if (auto* problem = std::get_if<std::string>(&read)) return Reply::fail(400, *problem);
  const UserTurn user_turn = std::move(std::get<UserTurn>(read));

  // Attached notes are read before anything is stored: a question about a note that is gone
  // is refused whole rather than answered without it.
  auto attached = read_attached_documents(services.documents, turn.user, user_turn.document_ids);
  if (auto* problem = std::get_if<std::string>(&attached)) return Reply::fail(404, *problem);
  const auto& documents = std::get<std::vector<AttachedDocument>>(attached);

  // Context is read before the new message is stored, so it never holds it twice.
  const auto stored =
      services.conversations.messages(turn.user, chat_id, services.budget.max_messages);
  if (!stored) return Reply::fail(404, kAbsent);
  std::vector<StoredTurn> earlier;
  bool answered_before = false;
  for (const auto& message : *stored) {
    earlier.push_back({message.role, message.content});
    // Only messages inside that window count, so an assistant reply older than max_messages does
    // not set answered_before.
    answered_before |= message.role == "assistant";
  }

  // The user's message stays whatever happens to the answer, as it does in the interface.
  conversations::NewMessage question;
  question.role = "user";
  question.html = user_turn_html(user_turn);
  // The stored content is the user's parts followed by one part per attached note, serialized as
  // JSON text; the vendor request below carries the notes' text instead.
  nlohmann::json stored_parts = user_turn.parts;
  for (const auto& document : documents) stored_parts.push_back(attached_document_part(document));
  question.content = stored_parts.dump();
  // A failed append means the conversation is gone, so the call is refused before any model is
  // looked up.
  if (!services.conversations.append(turn.user, chat_id, question, turn.now_seconds)) {
    return Reply::fail(404, kAbsent);
  }

  // The label falls back from the request's model to the conversation's model_name, then to
  // kDefaultModelName.
  turn.label = requested_model;
  if (turn.label.empty()) turn.label = conversation->model_name;
  if (turn.label.empty()) turn.label = conversations::kDefaultModelName;
  auto found = services.models.chat_model(turn.user, turn.label);
  if (const auto* problem = std::get_if<ModelProblem>(&found)) {
    // The question is already stored here and stays, even though no answer will follow.
    return Reply::fail(403, describe(*problem, turn.label));
  }
  turn.model = std::get<ModelRoute>(std::move(found));

  // context_window cuts the earlier turns to the budget; the new message is appended after it, so
  // it is never trimmed away.
  turn.request = context_window(earlier, services.budget);
  // The notes' text goes ahead of the question in the new message only: it is the user's
  // material, not an instruction, and later turns do not carry it again.
  nlohmann::json parts = user_turn.parts;
  if (!documents.empty()) {
    // The notes' text becomes the first part of the new message, built with budget.document_chars.
    parts.insert(parts.begin(),
                 json{{"type", "text"},
                      {"text", document_context_text(documents, services.budget.document_chars)}});
  }
  turn.request.push_back({"user", std::move(parts)});
  turn.question = user_turn.text;
  // A title is wanted only when the conversation is still kUntitled and the window held no
  // assistant message.
  turn.wants_title = conversation->title == kUntitled && !answered_before;
  return turn;
}

Reply chat_vendor_failure(const ChatServices& services, const ChatTurn& turn,
                          const VendorError& error) {
  // Kind, status and host only: the vendor's text may quote the request.
  services.log.warn("chat with model " + turn.label + " failed: " + kind_name(error.kind) +
                    " HTTP " + std::to_string(error.http_status) + " at " + error.host);
  return Reply::fail(status_for(error), describe(error));
}

bool worth_storing(const ChatAnswer& answer) {
  // split_reasoning separates inline reasoning from the answer; a reply that is nothing but
  // reasoning still counts as worth storing.
  const SplitAnswer split = split_reasoning(answer.content, answer.reasoning);
  return !split.answer.empty() || !split.reasoning.empty();
}

Reply store_chat_answer(const ChatServices& services, const ChatTurn& turn,
                        const ChatAnswer& answer) {
  const SplitAnswer split = split_reasoning(answer.content, answer.reasoning);

  conversations::NewMessage stored;
  stored.role = "assistant";
  // The HTML is rendered from the answer alone, without the reasoning, and the cut-off note is
  // added after rendering.
  stored.html = render_markdown(split.answer, services.code_ids);
  if (answer.cut_off) stored.html += kCutOffNoteHtml;
  // The answer is stored as a JSON string, while a user message is stored as a JSON array of
  // parts.
  stored.content = json(split.answer).dump();
  stored.reasoning = split.reasoning;
  const auto appended =
      services.conversations.append(turn.user, turn.chat_id, stored, turn.now_seconds);
  // A null result means the conversation was deleted while the answer ran.
  if (!appended) return Reply::fail(404, kAbsent);

  json payload = {{"Result", stored.html},      {"ReasonContent", split.reasoning},
                  {"message_id", appended->id}, {"message_idx", appended->idx},
                  {"is_collapse", false},       {"chat_id", turn.chat_id}};
  // A cut-off answer never gets new_title. A title is proposed only after the answer is stored, so
  // a slow or failed proposal delays the reply but never loses the answer.
  if (answer.cut_off) {
    payload["cut_off"] = true;
  } else if (turn.wants_title) {
    payload["new_title"] = propose_title(services, turn.model, turn.question, split.answer);
  }
  return Reply::ok(std::move(payload));
}

Reply answer_chat(const ChatServices& services, const Call& call) {
  auto begun = begin_chat_turn(services, call);
  if (auto* refused = std::get_if<Reply>(&begun)) return std::move(*refused);
  const ChatTurn& turn = std::get<ChatTurn>(begun);

  // The answer purpose keeps the default time-outs and no token limit, unlike titles and
  // suggestions.
  const auto outcome = services.complete(turn.model, turn.request, CompletionPurpose::answer);
  if (const auto* error = std::get_if<VendorError>(&outcome)) {
    return chat_vendor_failure(services, turn, *error);
  }
  const Completion& completion = std::get<Completion>(outcome);
  // The envelope form only ever stores a complete answer, so cut_off is always false here.
  return store_chat_answer(services, turn, {completion.content, completion.reasoning, false});
}

}  // namespace tessaro::service::ai
