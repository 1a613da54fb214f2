#include "ai/chat_call.hpp"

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
  const auto proposal =
      services.complete(model, title_request(question, answer), CompletionPurpose::title);
  if (const auto* completion = std::get_if<Completion>(&proposal)) {
    std::string title = clean_title(completion->content);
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

Reply answer_chat(const ChatServices& services, const Call& call) {
  Fields in(call.body);
  const std::string requested_model = in.optional_text("model", "模型").value_or("");
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  const json messages = in.value("messages", "消息");
  in.optional_flag("stream", "流式回复");
  if (!in.ok()) return in.error();

  const int64_t user = call.user();
  const auto conversation = services.conversations.find(user, chat_id);
  if (!conversation) return Reply::fail(404, kAbsent);

  auto read = read_user_turn(messages);
  if (auto* problem = std::get_if<std::string>(&read)) return Reply::fail(400, *problem);
  const UserTurn turn = std::move(std::get<UserTurn>(read));

  // Context is read before the new message is stored, so it never holds it twice.
  const auto stored = services.conversations.messages(user, chat_id, services.budget.max_messages);
  if (!stored) return Reply::fail(404, kAbsent);
  std::vector<StoredTurn> earlier;
  bool answered_before = false;
  for (const auto& message : *stored) {
    earlier.push_back({message.role, message.content});
    answered_before |= message.role == "assistant";
  }

  // The user's message stays whatever happens to the answer, as it does in the interface.
  conversations::NewMessage question;
  question.role = "user";
  question.html = user_turn_html(turn);
  question.content = turn.parts.dump();
  if (!services.conversations.append(user, chat_id, question, call.now_seconds())) {
    return Reply::fail(404, kAbsent);
  }

  std::string label = requested_model;
  if (label.empty()) label = conversation->model_name;
  if (label.empty()) label = conversations::kDefaultModelName;
  auto found = services.models.chat_model(user, label);
  if (const auto* problem = std::get_if<ModelProblem>(&found)) {
    return Reply::fail(403, describe(*problem, label));
  }
  const ModelRoute& model = std::get<ModelRoute>(found);

  std::vector<ChatMessage> request = context_window(earlier, services.budget);
  request.push_back({"user", turn.parts});
  const auto outcome = services.complete(model, request, CompletionPurpose::answer);
  if (const auto* error = std::get_if<VendorError>(&outcome)) {
    // Kind, status and host only: the vendor's text may quote the request.
    services.log.warn("chat with model " + label + " failed: " + kind_name(error->kind) + " HTTP " +
                      std::to_string(error->http_status) + " at " + error->host);
    return Reply::fail(status_for(*error), describe(*error));
  }
  const Completion& completion = std::get<Completion>(outcome);
  const SplitAnswer split = split_reasoning(completion.content, completion.reasoning);

  conversations::NewMessage answer;
  answer.role = "assistant";
  answer.html = render_markdown(split.answer, services.code_ids);
  answer.content = json(split.answer).dump();
  answer.reasoning = split.reasoning;
  const auto appended = services.conversations.append(user, chat_id, answer, call.now_seconds());
  if (!appended) return Reply::fail(404, kAbsent);

  json payload = {{"Result", answer.html},      {"ReasonContent", split.reasoning},
                  {"message_id", appended->id}, {"message_idx", appended->idx},
                  {"is_collapse", false},       {"chat_id", chat_id}};
  if (conversation->title == kUntitled && !answered_before) {
    payload["new_title"] = propose_title(services, model, turn.text, split.answer);
  }
  return Reply::ok(std::move(payload));
}

}  // namespace tessaro::service::ai
