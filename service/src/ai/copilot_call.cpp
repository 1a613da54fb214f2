#include "ai/copilot_call.hpp"

#include "ai/assistant_call.hpp"
#include "ai/reasoning_split.hpp"
#include "core/fields.hpp"

namespace tessaro::service::ai {

Reply answer_copilot(const CopilotServices& services, const Call& call) {
  Fields in(call.body);
  const std::string prompt = in.text("prompt", "续写提示");
  const std::string system = in.optional_text("system", "系统提示").value_or("");
  if (in.ok() && trim(prompt).empty()) in.reject("续写提示（prompt）不能为空");
  if (!in.ok()) return in.error();

  auto found = services.models.default_chat_model(call.user());
  if (const auto* problem = std::get_if<ModelProblem>(&found)) {
    return Reply::fail(403, assistant_failure(*problem));
  }
  const ModelRoute& model = std::get<ModelRoute>(found);

  std::vector<ChatMessage> messages;
  if (!system.empty()) messages.push_back({"system", system});
  messages.push_back({"user", prompt});
  const auto outcome = services.complete(model, messages, CompletionPurpose::suggestion);
  if (const auto* error = std::get_if<VendorError>(&outcome)) {
    services.log.warn("suggestion with model " + model.label + " failed: HTTP " +
                      std::to_string(error->http_status) + " at " + error->host);
    return Reply::fail(status_for(*error), assistant_failure(*error));
  }
  const Completion& completion = std::get<Completion>(outcome);
  // A reasoning model's <think> block is no part of the suggestion; anything else is kept as
  // sent, leading white space included (it separates the suggestion from the text before it).
  std::string text = completion.content;
  if (text.find("<think>") != std::string::npos) {
    text = split_reasoning(completion.content, completion.reasoning).answer;
  }
  return Reply::ok({{"text", text}});
}

}  // namespace tessaro::service::ai
