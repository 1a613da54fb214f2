/*
 * Judges whether an endpoint serves an OpenAI-compatible API by fetching its model list and
 * turning the reply, or the failed transfer, into an outcome with one Chinese sentence.
 * check_connection vets header values, sends the GET, and passes a received reply to
 * judge_models_reply and a failed one to judge_failure, which judge_models_reply also uses for
 * 401/403 so these read as in the chat call.
 */
#include "ai/connection_check.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "ai/openai_client.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;
using Outcome = ConnectionCheck::Outcome;

ConnectionCheck with(Outcome outcome, std::string sentence) {
  ConnectionCheck check;
  check.outcome = outcome;
  check.sentence = std::move(sentence);
  return check;
}

bool looks_like_html(const std::string& body) {
  // An empty or all-blank body never counts as HTML.
  size_t start = body.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  return start != std::string::npos && body[start] == '<';
}

std::string where(const std::string& host) {
  return host.empty() ? "该地址" : "该地址（" + host + "）";
}

std::string not_openai(const std::string& host, const std::string& body) {
  const std::string what = looks_like_html(body) ? "返回的是网页" : "的回复不是模型列表";
  return where(host) + what + "，不是 OpenAI 兼容的接口，请检查 Base URL（通常以 /v1 结尾）";
}

// The model identifiers of an OpenAI-style list ({"data":[{"id":…}]}); nullopt when the body is
// not one. Ollama's own list ({"models":[{"name":…}]}) answers at its root, not under /v1, and
// is deliberately not taken: that address would not serve chat completions either.
std::optional<std::vector<std::string>> model_ids(const std::string& body) {
  // Parsed without exceptions: a body that is not JSON becomes a discarded value, which is not an
  // object and so yields nullopt.
  const json reply = json::parse(body, nullptr, false);
  if (!reply.is_object()) return std::nullopt;
  const auto data = reply.find("data");
  if (data == reply.end() || !data->is_array()) return std::nullopt;
  std::vector<std::string> ids;
  std::set<std::string> seen;
  // Items without a string id or with an empty id are skipped and a repeated id is kept once, so
  // [{"id":"a"},{"id":"a"},{"id":""}] gives ["a"]; an empty data array gives an empty list, not
  // nullopt.
  for (const json& item : *data) {
    if (!item.is_object()) continue;
    const auto id = item.find("id");
    if (id == item.end() || !id->is_string()) continue;
    const std::string text = id->get<std::string>();
    if (!text.empty() && seen.insert(text).second) ids.push_back(text);
  }
  return ids;
}

// The vendor's own words only when they are short JSON text, never a page's markup.
std::string short_vendor_message(const std::string& body) {
  // When error_message yields nothing the result is empty; otherwise at most its first 200 bytes
  // are kept.
  return error_message(json::parse(body, nullptr, false)).value_or("").substr(0, 200);
}

}  // namespace

std::optional<std::string> not_openai_api_sentence(long status, const std::string& body,
                                                   const std::string& host) {
  // A page, or nothing at that path: the Base URL points somewhere else.
  const bool is_error = status < 200 || status >= 300;
  // An error status other than 404 or 405 with a JSON, non-HTML body is the API's own complaint:
  // 500 with {"error":…} gives nullopt, while 404 with the same body still gets the sentence.
  if (is_error && status != 404 && status != 405 && !looks_like_html(body) &&
      !json::parse(body, nullptr, false).is_discarded()) {
    return std::nullopt;  // the API's own error, in JSON
  }
  // A success counts as the API only with a JSON object body; a 200 with an array or plain text
  // gets the sentence.
  if (!is_error && !looks_like_html(body) && json::parse(body, nullptr, false).is_object()) {
    return std::nullopt;
  }
  std::string sentence = not_openai(host, body);
  // Only error statuses get the code appended, e.g. "（HTTP 404）".
  if (is_error) sentence += "（HTTP " + std::to_string(status) + "）";
  return sentence;
}

const char* outcome_name(Outcome outcome) {
  switch (outcome) {
    case Outcome::works:
      return "works";
    case Outcome::unreachable:
      return "unreachable";
    case Outcome::not_openai_api:
      return "not_openai_api";
    case Outcome::key_refused:
      return "key_refused";
    case Outcome::timed_out:
      return "timed_out";
    case Outcome::address_refused:
      return "address_refused";
    case Outcome::bad_settings:
      return "bad_settings";
    case Outcome::vendor_error:
      return "vendor_error";
    case Outcome::busy:
      return "busy";
  }
  return "vendor_error";
}

ConnectionCheck judge_models_reply(long status, const std::string& body, const std::string& host) {
  // Checked before the 2xx range so these statuses take the key-refused sentence, with the
  // vendor's short message.
  if (status == 401 || status == 403) {
    VendorError error;
    error.kind = VendorError::Kind::key_refused;
    error.http_status = status;
    error.host = host;
    error.detail = short_vendor_message(body);
    return judge_failure(error);
  }
  if (status >= 200 && status < 300) {
    auto ids = model_ids(body);
    // A 2xx that is not a model list, such as a page served with 200, is not_openai_api rather
    // than works.
    if (!ids) return with(Outcome::not_openai_api, not_openai(host, body));
    ConnectionCheck check;
    check.outcome = Outcome::works;
    check.sentence = ids->empty()
                         ? "连接成功，但该服务没有列出任何模型"
                         : "连接成功，该服务提供 " + std::to_string(ids->size()) + " 个模型";
    check.models = std::move(*ids);
    return check;
  }
  // Other statuses: a page or missing path is not_openai_api; anything left is a vendor_error
  // described from status, host and message.
  if (auto sentence = not_openai_api_sentence(status, body, host)) {
    return with(Outcome::not_openai_api, std::move(*sentence));
  }
  VendorError error;
  error.kind = VendorError::Kind::vendor_error;
  error.http_status = status;
  error.host = host;
  error.detail = short_vendor_message(body);
  return with(Outcome::vendor_error, describe(error));
}

ConnectionCheck judge_failure(const VendorError& error) {
  // Both time-out kinds read as timed_out, and a bad reply counts as not an OpenAI API;
  // vendor_error keeps this default.
  Outcome outcome = Outcome::vendor_error;
  switch (error.kind) {
    case VendorError::Kind::key_refused:
      outcome = Outcome::key_refused;
      break;
    case VendorError::Kind::timed_out:
    case VendorError::Kind::too_slow:
      outcome = Outcome::timed_out;
      break;
    case VendorError::Kind::unreachable:
      outcome = Outcome::unreachable;
      break;
    case VendorError::Kind::address_refused:
      outcome = Outcome::address_refused;
      break;
    case VendorError::Kind::bad_header:
      outcome = Outcome::bad_settings;
      break;
    case VendorError::Kind::busy:
      outcome = Outcome::busy;
      break;
    case VendorError::Kind::bad_reply:
    case VendorError::Kind::not_openai_api:
      outcome = Outcome::not_openai_api;
      break;
    case VendorError::Kind::vendor_error:
      break;
  }
  return with(outcome, describe(error));
}

ConnectionCheck check_connection(const VendorEndpoint& endpoint, const CheckTimeouts& timeouts) {
  HttpGetRequest request;
  request.url = vendor_url(endpoint, "/models");
  const std::string host = url_host(request.url);
  // One unfit value ends the check as bad_settings before any request is sent; that error carries
  // no host.
  for (const std::string* value : {&endpoint.api_key, &endpoint.organization, &endpoint.project}) {
    if (!is_header_safe(*value)) {
      VendorError error;
      error.kind = VendorError::Kind::bad_header;
      return judge_failure(error);
    }
  }
  if (!endpoint.api_key.empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + endpoint.api_key);
  }
  if (!endpoint.organization.empty()) {
    request.headers.emplace_back("OpenAI-Organization", endpoint.organization);
  }
  if (!endpoint.project.empty()) request.headers.emplace_back("OpenAI-Project", endpoint.project);
  request.connect_timeout = timeouts.connect;
  request.timeout = timeouts.total;
  request.private_network_allowed = endpoint.private_network_allowed;

  const HttpGetResult result = http_get(request);
  // Each failed transport maps to a VendorError kind, too_slow folded into timed_out, and is
  // described with the host.
  VendorError error;
  error.host = host;
  switch (result.transport) {
    case HttpGetResult::Transport::ok:
      return judge_models_reply(result.status, result.body, host);
    case HttpGetResult::Transport::timed_out:
    case HttpGetResult::Transport::too_slow:
      error.kind = VendorError::Kind::timed_out;
      break;
    case HttpGetResult::Transport::address_refused:
      error.kind = VendorError::Kind::address_refused;
      error.detail = std::string("指向") + describe(result.refused_kind) + "（" +
                     result.refused_address + "）";
      break;
    case HttpGetResult::Transport::unreachable:
      error.kind = VendorError::Kind::unreachable;
      error.detail = result.transport_detail;
      break;
    case HttpGetResult::Transport::failed:
      error.kind = VendorError::Kind::vendor_error;
      error.detail = result.transport_detail;
      break;
  }
  return judge_failure(error);
}

}  // namespace tessaro::service::ai
