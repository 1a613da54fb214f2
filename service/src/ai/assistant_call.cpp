/*
 * Serves the editor's assistant as a line stream. read_conversation checks the body's messages and
 * optional system text, answer_assistant finds the user's model through hinted_chat_model, and the
 * function built by vendor_streaming passes each vendor piece on as a text line while the reader
 * stays. A request that fails before the vendor is asked gets a one-line stream from refuse.
 * Vendor failures and empty answers end the stream with an error line worded by assistant_failure.
 * Nothing is stored.
 */
#include "ai/assistant_call.hpp"

#include "ai/line_stream.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A line stream holding only this failure.
Reply refuse(std::string message) {
  return Reply::streamed(kLineStreamType, [message = std::move(message)](const ChunkSink& sink) {
    sink(error_line(message));
  });
}

// The request's conversation, or what is wrong with it.
std::variant<std::vector<ChatMessage>, std::string> read_conversation(const json& body) {
  const auto messages = body.find("messages");
  // Refusing an empty array here is what lets the later look at conversation.back() always find a
  // message from the loop.
  if (messages == body.end() || !messages->is_array() || messages->empty()) {
    return std::string("请求缺少对话内容（messages）");
  }
  std::vector<ChatMessage> conversation;
  const auto system = body.find("system");
  // An absent or null system field and an empty string all add nothing; any other non-string is
  // refused. When present, the system text is the first message.
  if (system != body.end() && !system->is_null()) {
    if (!system->is_string()) return std::string("系统提示（system）必须是文字");
    if (!system->get<std::string>().empty()) conversation.push_back({"system", *system});
  }
  for (const json& message : *messages) {
    if (!message.is_object()) return std::string("对话中的每条消息必须是对象");
    const auto role = message.find("role");
    // Only user and assistant pass, so the system field is the only way system text reaches the
    // vendor.
    if (role == message.end() || !role->is_string() || (*role != "user" && *role != "assistant")) {
      return std::string("消息的角色（role）只能是 user 或 assistant");
    }
    const auto content = message.find("content");
    if (content == message.end() || !content->is_string()) {
      return std::string("消息的内容（content）必须是文字");
    }
    conversation.push_back({role->get<std::string>(), *content});
  }
  // A conversation ending on an assistant turn is refused whatever came before it.
  if (conversation.back().role != "user") {
    return std::string("对话的最后一条消息必须来自用户");
  }
  return conversation;
}

}  // namespace

StreamFunction vendor_streaming(VendorAccess access) {
  return [access](const ModelRoute& model, const std::vector<ChatMessage>& messages,
                  const std::function<bool(std::string_view)>& on_text) {
    // Pieces may come slowly, so no low-speed limit; a silence this long ends the answer.
    const VendorTimeouts timeouts{15000ms, 240000ms, LowSpeedLimit{0, 10000ms}, 90000ms};
    VendorEndpoint endpoint = model.endpoint;
    // The endpoint is copied, so the access's private network setting applies to this call without
    // changing the route.
    endpoint.private_network_allowed = access.private_network_allowed;
    return through_gate<StreamEnd>(access, [&] {
      return stream_chat(endpoint, model.vendor_model, messages, timeouts, on_text);
    });
  };
}

std::string assistant_failure(const VendorError& error) {
  // An empty host gives the generic vendor name, so the message never shows empty parentheses.
  const std::string where = error.host.empty() ? "模型服务商" : "模型服务商（" + error.host + "）";
  switch (error.kind) {
    case VendorError::Kind::key_refused:
      return where + "拒绝了 API key（HTTP " + std::to_string(error.http_status) +
             "），请在模型配置页面检查服务商的密钥" +
             (error.detail.empty() ? std::string() : "：" + error.detail);
    case VendorError::Kind::timed_out:
      // The idle detail tells the silence limit apart from the other time-outs, and each gets its
      // own wording.
      if (error.detail == kIdleDetail)
        return where + "长时间没有发来新内容，回答已中断，请稍后重试";
      return where + "响应超时，回答已中断，请稍后重试";
    case VendorError::Kind::bad_reply:
      return where + "的流式回复无法识别" +
             (error.detail.empty() ? std::string() : "：" + error.detail);
    // Every other kind uses the shared description.
    default:
      return describe(error);
  }
}

std::string assistant_failure(ModelProblem problem) {
  switch (problem) {
    case ModelProblem::no_provider:
      return "你的对话模型都没有可用的服务商，请在模型配置页面为模型选择服务商并填写 API key";
    case ModelProblem::no_model:
    // These two, and any value outside the listed ones, fall through to the message after the
    // switch.
    case ModelProblem::model_disabled:
      break;
  }
  return "还没有可用的对话模型，请在模型配置页面添加对话模型并填写服务商的 API key";
}

Reply answer_assistant(const AssistantServices& services, const Call& call) {
  auto read = read_conversation(call.body);
  if (auto* problem = std::get_if<std::string>(&read)) return refuse(*problem);
  std::vector<ChatMessage> conversation = std::move(std::get<std::vector<ChatMessage>>(read));

  std::string label;
  // Without a model field the label stays empty and is passed on as it is.
  if (const auto model = call.body.find("model"); model != call.body.end()) {
    if (!model->is_string()) return refuse("模型（model）必须是文字");
    label = model->get<std::string>();
  }
  auto found = hinted_chat_model(services.models, call.user(), label);
  if (const auto* problem = std::get_if<ModelProblem>(&found)) {
    return refuse(assistant_failure(*problem));
  }

  return Reply::streamed(
      kLineStreamType,
      [route = std::get<ModelRoute>(std::move(found)), conversation = std::move(conversation),
       stream = services.stream, &log = services.log](const ChunkSink& sink) {
        bool reader_here = true;
        bool any_text = false;
        const auto outcome = stream(route, conversation, [&](std::string_view text) {
          any_text = true;
          reader_here = sink(text_line(text));
          return reader_here;
        });
        // Once the reader is gone nothing more is sent, not even an error line.
        if (!reader_here) return;
        if (const auto* error = std::get_if<VendorError>(&outcome)) {
          // Kind, status and host only: the vendor's text may quote the request.
          log.warn("assistant with model " + route.label + " failed: HTTP " +
                   std::to_string(error->http_status) + " at " + error->host);
          sink(error_line(assistant_failure(*error)));
          return;
        }
        const StreamEnd& end = std::get<StreamEnd>(outcome);
        if (end.reader_gone) return;
        // A normal end that carried no text gets an error line naming the vendor's finish_reason
        // instead of a finish line.
        if (!any_text) {
          sink(error_line("模型没有给出回答（finish_reason: " + end.finish_reason + "），请重试"));
          return;
        }
        std::optional<LineUsage> usage;
        // Usage goes into the finish line only when the vendor reported it.
        if (end.usage) usage = LineUsage{end.usage->prompt_tokens, end.usage->completion_tokens};
        sink(finish_line(end.finish_reason, usage));
      });
}

}  // namespace tessaro::service::ai
