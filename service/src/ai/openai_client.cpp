/*
 * Sends OpenAI-compatible chat and embedding requests and turns each reply into a result or a
 * VendorError the user can read. Every call goes through post, which checks and sets the
 * credential headers, runs the HTTP request and maps transport failures and error statuses to
 * error kinds. not_an_api then recognises replies showing that the base URL points at something
 * other than such an API. read_completion parses a whole answer, stream_chat feeds arriving bytes
 * to a VendorStreamReader and hands out pieces as they come, and embed_texts checks that the
 * vectors match the inputs.
 */
#include "ai/openai_client.hpp"

#include "ai/connection_check.hpp"
#include "ai/http_post.hpp"
#include "ai/vendor_stream.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

// The vendor's own message from an error body ({"error":{"message":…}} and its variants). A
// body that is not JSON (a proxy's HTML page, say) is never repeated: it may hold anything.
std::string vendor_message(const std::string& body) {
  // Parsing without exceptions yields a discarded value for anything that is not JSON, which
  // selects one of two fixed notes instead of the body.
  const json parsed = json::parse(body, nullptr, false);
  if (parsed.is_discarded()) return body.empty() ? "回复为空" : "回复不是 JSON";
  if (auto message = error_message(parsed)) return *message;
  if (parsed.is_object()) {
    for (const char* name : {"message", "detail", "msg"}) {
      if (parsed.contains(name) && parsed[name].is_string()) return parsed[name].get<std::string>();
    }
  }
  // JSON with no known message field is shown as its first 300 bytes, with trailing line breaks
  // removed.
  std::string text = body.substr(0, 300);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// A reply that shows the address is no OpenAI-compatible API (a web page, no such path), told
// in the connection test's sentence. Server errors and rate limits are left out: a CDN's error
// page in front of a real vendor in trouble is no sign of a wrong address. So is an error in
// JSON: a 404 for an unknown model is the API's own answer, and its words say more.
std::optional<VendorError> not_an_api(long status, const std::string& body,
                                      const std::string& host) {
  if (status >= 500 || status == 429) return std::nullopt;
  const bool error_status = status < 200 || status >= 300;
  // For a 2xx status a JSON body still goes on to not_openai_api_sentence; only error statuses
  // with a JSON body are taken as the API's own answer.
  if (error_status && !json::parse(body, nullptr, false).is_discarded()) return std::nullopt;
  auto sentence = not_openai_api_sentence(status, body, host);
  if (!sentence) return std::nullopt;
  VendorError error;
  error.kind = VendorError::Kind::not_openai_api;
  error.http_status = status;
  error.detail = std::move(*sentence);
  error.host = host;
  return error;
}

// With `on_body`, a 2xx body goes there as it arrives (see HttpPostRequest) and the string
// returned is empty; `still_wanted` is asked meanwhile.
std::variant<std::string, VendorError> post(const VendorEndpoint& endpoint, const std::string& path,
                                            const json& body, const VendorTimeouts& timeouts,
                                            std::function<bool(std::string_view)> on_body = nullptr,
                                            std::function<bool()> still_wanted = nullptr) {
  HttpPostRequest request;
  if (on_body) {
    request.on_body = std::move(on_body);
    request.still_wanted = std::move(still_wanted);
    request.accept = "text/event-stream";
  }
  request.url = vendor_url(endpoint, path);
  VendorError error;
  error.host = url_host(request.url);
  // All three values are checked before any header is added, so a single bad value fails the call
  // with bad_header and nothing is sent.
  for (const std::string* value : {&endpoint.api_key, &endpoint.organization, &endpoint.project}) {
    if (!is_header_safe(*value)) {
      error.kind = VendorError::Kind::bad_header;
      return error;
    }
  }
  if (!endpoint.api_key.empty())
    request.headers.emplace_back("Authorization", "Bearer " + endpoint.api_key);
  if (!endpoint.organization.empty()) {
    request.headers.emplace_back("OpenAI-Organization", endpoint.organization);
  }
  if (!endpoint.project.empty()) request.headers.emplace_back("OpenAI-Project", endpoint.project);
  // The replace handler substitutes a replacement character for invalid UTF-8 in the message text
  // instead of letting dump throw.
  request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  request.connect_timeout = timeouts.connect;
  request.timeout = timeouts.total;
  request.low_speed = timeouts.low_speed;
  request.idle_timeout = timeouts.idle;
  request.private_network_allowed = endpoint.private_network_allowed;

  const HttpPostResult result = http_post(request);
  switch (result.transport) {
    case HttpPostResult::Transport::ok:
      break;
    case HttpPostResult::Transport::timed_out:
      error.kind = VendorError::Kind::timed_out;
      // Only an idle time-out gets the idle detail; a total time-out leaves the detail empty.
      error.detail = result.transport_detail == "idle" ? kIdleDetail : "";
      return error;
    case HttpPostResult::Transport::too_slow:
      error.kind = VendorError::Kind::too_slow;
      return error;
    case HttpPostResult::Transport::address_refused:
      error.kind = VendorError::Kind::address_refused;
      error.detail = std::string("指向") + describe(result.refused_kind) + "（" +
                     result.refused_address + "）";
      return error;
    case HttpPostResult::Transport::unreachable:
      error.kind = VendorError::Kind::unreachable;
      error.detail = result.transport_detail;
      return error;
    case HttpPostResult::Transport::failed:
      error.kind = VendorError::Kind::vendor_error;
      error.detail = result.transport_detail;
      return error;
  }
  if (result.status >= 200 && result.status < 300) return result.body;
  error.http_status = result.status;
  // 401 and 403 skip the wrong-address check: a refused key shows that a real API was reached, so
  // the vendor's own message is kept.
  const bool key_refused = result.status == 401 || result.status == 403;
  if (!key_refused) {
    if (auto wrong_address = not_an_api(result.status, result.body, error.host)) {
      return *wrong_address;
    }
  }
  error.kind = key_refused ? VendorError::Kind::key_refused : VendorError::Kind::vendor_error;
  // Every other error status, including 5xx and 429, carries the vendor's message or the body note
  // from vendor_message.
  error.detail = vendor_message(result.body);
  return error;
}

VendorError bad_reply(std::string detail) {
  VendorError error;
  error.kind = VendorError::Kind::bad_reply;
  error.detail = std::move(detail);
  return error;
}

// Plain string content is taken whole. For an array, only parts of type text with a string text
// are joined, with no separator; all other parts are skipped.
std::string text_of_content(const json& content) {
  if (content.is_string()) return content.get<std::string>();
  std::string text;
  if (content.is_array()) {
    for (const json& part : content) {
      if (part.is_object() && part.value("type", "") == "text" && part.contains("text") &&
          part["text"].is_string()) {
        text += part["text"].get<std::string>();
      }
    }
  }
  return text;
}

}  // namespace

json content_for(const VendorEndpoint& endpoint, const json& content) {
  // Content passes through unchanged when the endpoint takes part arrays or the content is already
  // a string. Otherwise [text "a", image_url, text "b"] becomes "a", a blank line, "b", a blank
  // line and a note counting one image.
  if (endpoint.content_array || !content.is_array()) return content;
  std::string text;
  int images = 0;
  for (const json& part : content) {
    if (!part.is_object()) continue;
    const std::string type = part.value("type", "");
    if (type == "text" && part.contains("text") && part["text"].is_string()) {
      if (!text.empty()) text += "\n\n";
      text += part["text"].get<std::string>();
    } else if (type == "image_url") {
      ++images;
    }
  }
  if (images > 0) {
    if (!text.empty()) text += "\n\n";
    text += "（附带的 " + std::to_string(images) + " 张图片未发送：该服务商只接受文字消息）";
  }
  return text;
}

json completion_request(const VendorEndpoint& endpoint, const std::string& model,
                        const std::vector<ChatMessage>& messages,
                        const CompletionOptions& options) {
  json list = json::array();
  for (const ChatMessage& message : messages) {
    // Each message keeps its role; only the content is reshaped for the endpoint.
    list.push_back({{"role", message.role}, {"content", content_for(endpoint, message.content)}});
  }
  json request = {{"model", model}, {"messages", std::move(list)}, {"stream", options.stream}};
  if (options.max_tokens) request["max_tokens"] = *options.max_tokens;
  return request;
}

std::optional<std::string> error_message(const json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto error = reply.find("error");
  if (error == reply.end()) return std::nullopt;
  // An error object without a string message gives nullopt, as does an error of any other type, so
  // callers fall back to their own text.
  if (error->is_object() && error->contains("message") && (*error)["message"].is_string()) {
    return (*error)["message"].get<std::string>();
  }
  if (error->is_string()) return error->get<std::string>();
  return std::nullopt;
}

std::variant<Completion, VendorError> read_completion(const std::string& body) {
  const json reply = json::parse(body, nullptr, false);
  if (!reply.is_object()) return bad_reply("不是 JSON 对象");
  const auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty()) {
    // Some vendors answer errors with status 200.
    if (reply.contains("error")) {
      VendorError error;
      error.detail = vendor_message(body);
      return error;
    }
    return bad_reply("没有 choices");
  }
  // Only the first choice is read; any further choices are ignored.
  const json& first = choices->front();
  if (!first.is_object() || !first.contains("message") || !first["message"].is_object()) {
    return bad_reply("没有 message");
  }
  const json& message = first["message"];
  Completion completion;
  // content may be a string or a part array; a null or any other value gives empty text through
  // text_of_content.
  if (message.contains("content")) completion.content = text_of_content(message["content"]);
  // reasoning_content is tried before reasoning, and the first one that holds a string wins.
  for (const char* field : {"reasoning_content", "reasoning"}) {
    if (message.contains(field) && message[field].is_string()) {
      completion.reasoning = message[field].get<std::string>();
      break;
    }
  }
  if (completion.content.empty() && completion.reasoning.empty()) {
    // A refusal stands in as the content only when the message had neither text nor reasoning.
    if (message.contains("refusal") && message["refusal"].is_string()) {
      completion.content = message["refusal"].get<std::string>();
    }
  }
  // An empty answer is a failure, not something to store and show as an empty bubble.
  if (completion.content.empty() && completion.reasoning.empty()) {
    // When finish_reason is a string it goes into the detail, so the user sees why the vendor
    // stopped.
    const auto reason = first.find("finish_reason");
    return bad_reply(reason != first.end() && reason->is_string()
                         ? "回答为空（finish_reason: " + reason->get<std::string>() + "）"
                         : "回答为空");
  }
  return completion;
}

std::variant<Completion, VendorError> complete_chat(const VendorEndpoint& endpoint,
                                                    const std::string& model,
                                                    const std::vector<ChatMessage>& messages,
                                                    const VendorTimeouts& timeouts,
                                                    std::optional<int> max_tokens) {
  CompletionOptions options;
  options.max_tokens = max_tokens;
  auto body = post(endpoint, "/chat/completions",
                   completion_request(endpoint, model, messages, options), timeouts);
  if (auto* error = std::get_if<VendorError>(&body)) return *error;
  const std::string& reply = std::get<std::string>(body);
  auto completion = read_completion(reply);
  if (auto* error = std::get_if<VendorError>(&completion)) {
    // The host is set only on a read failure and is built from the same URL that post used.
    error->host = url_host(vendor_url(endpoint, "/chat/completions"));
    // A 200 body that is not a completion may be a web page served at the address. When not_an_api
    // recognises it, its wrong-address error replaces the bad_reply one.
    if (auto wrong_address = not_an_api(200, reply, error->host)) return *wrong_address;
  }
  return completion;
}

std::variant<StreamEnd, VendorError> stream_chat(
    const VendorEndpoint& endpoint, const std::string& model,
    const std::vector<ChatMessage>& messages, const VendorTimeouts& timeouts,
    const std::function<bool(std::string_view text)>& on_text,
    const std::function<bool(std::string_view reasoning)>& on_reasoning,
    const std::function<bool()>& reader_here) {
  // Hands a step's pieces over, reasoning first (it comes before the answer); false once the
  // reader has gone.
  const auto hand_over = [&](const VendorStreamReader::Step& step) {
    if (on_reasoning) {
      for (const std::string& reasoning : step.reasonings) {
        if (!on_reasoning(reasoning)) return false;
      }
    }
    for (const std::string& text : step.texts) {
      if (!on_text(text)) return false;
    }
    return true;
  };
  VendorStreamReader reader;
  std::optional<VendorError> broken;
  bool reader_gone = false;
  bool begun = false;
  CompletionOptions options;
  options.stream = true;
  auto body = post(
      endpoint, "/chat/completions", completion_request(endpoint, model, messages, options),
      timeouts,
      [&](std::string_view bytes) {
        // This is set on the first bytes of a 2xx body, so a later transport error is known to
        // have come in the middle of the answer.
        begun = true;
        auto step = reader.feed(bytes);
        if (!hand_over(step)) {
          reader_gone = true;
          return false;
        }
        // A malformed event stops the transfer through the false return below, and the saved error
        // is reported after post returns.
        if (step.error) broken = std::move(step.error);
        // The callback also returns false once the reader reports the stream done, so trailing
        // bytes are not read.
        return !broken && !reader.done();
      },
      [&] {
        // With no reader_here callback the call always continues. A false answer is recorded as
        // reader_gone, which keeps it apart from a transport failure.
        if (!reader_here || reader_here()) return true;
        reader_gone = true;
        return false;
      });
  const std::string host = url_host(vendor_url(endpoint, "/chat/completions"));
  StreamEnd end;
  // A gone reader takes precedence over whatever post returned, since the transfer was stopped on
  // purpose.
  if (reader_gone) {
    end.reader_gone = true;
    return end;
  }
  if (auto* error = std::get_if<VendorError>(&body)) {
    // Not "unreachable": the vendor was reached and began to answer.
    if (begun && (error->kind == VendorError::Kind::unreachable ||
                  error->kind == VendorError::Kind::vendor_error)) {
      error->kind = VendorError::Kind::vendor_error;
      error->detail = "连接在回答途中断开（" + error->detail + "）";
    }
    return *error;
  }
  if (!broken) {
    // finish hands out the pieces the reader still holds and sets an error when the stream stopped
    // before finishing.
    auto last = reader.finish();
    if (!hand_over(last)) {
      end.reader_gone = true;
      return end;
    }
    broken = std::move(last.error);
    // Not a single event: the whole body was a page (or other non-answer), not a stream.
    const auto unstreamed = reader.unstreamed_body();
    if (broken && unstreamed) {
      // Only when the stream broke and nothing was streamed is the whole body tested as a page.
      // Status 200 is used because the body arrived as a success.
      if (auto wrong_address = not_an_api(200, std::string(*unstreamed), host)) {
        broken = std::move(wrong_address);
      }
    }
  }
  if (broken) {
    // The host is attached on every error path that reaches here, including errors from the
    // reader.
    broken->host = host;
    return *broken;
  }
  // A stream that ends cleanly without a finish reason counts as stop.
  end.finish_reason = reader.finish_reason().value_or("stop");
  end.usage = reader.usage();
  return end;
}

std::variant<std::vector<Embedding>, VendorError> embed_texts(const VendorEndpoint& endpoint,
                                                              const std::string& model,
                                                              const std::vector<std::string>& texts,
                                                              const VendorTimeouts& timeouts) {
  // No request is sent for an empty input; an empty list is returned at once.
  if (texts.empty()) return std::vector<Embedding>{};
  auto body = post(endpoint, "/embeddings", json{{"model", model}, {"input", texts}}, timeouts);
  if (auto* error = std::get_if<VendorError>(&body)) return *error;
  const json reply = json::parse(std::get<std::string>(body), nullptr, false);
  const auto data = reply.is_object() ? reply.find("data") : reply.end();
  // The number of vectors must equal the number of inputs; a reply with one vector fewer is
  // refused whole.
  if (!reply.is_object() || data == reply.end() || !data->is_array() ||
      data->size() != texts.size()) {
    return bad_reply("向量数量与输入不符");
  }
  std::vector<Embedding> vectors(texts.size());
  for (size_t position = 0; position < data->size(); ++position) {
    const json& item = (*data)[position];
    if (!item.is_object() || !item.contains("embedding") || !item["embedding"].is_array()) {
      return bad_reply("缺少 embedding");
    }
    // Each item goes to the slot its index names, defaulting to its position, so items sent out of
    // order still land in input order.
    const size_t index = item.value("index", position);
    if (index >= vectors.size()) return bad_reply("embedding 的 index 超出范围");
    Embedding& vector = vectors[index];
    vector.reserve(item["embedding"].size());
    for (const json& value : item["embedding"]) {
      if (!value.is_number()) return bad_reply("embedding 含有非数字");
      vector.push_back(value.get<float>());
    }
  }
  // Duplicate indexes leave some slot empty. For example, indexes 0 and 0 for two texts both
  // append to slot 0 and leave slot 1 empty, which fails here.
  for (const Embedding& vector : vectors) {
    if (vector.empty()) return bad_reply("缺少 embedding");
  }
  return vectors;
}

}  // namespace tessaro::service::ai
