#include "core/body_json.hpp"

namespace tessaro::service {
namespace {

struct TooDeep {};

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::variant<nlohmann::json, std::string> parse_body(std::string_view text, int max_depth) {
  using nlohmann::json;
  if (is_blank(text)) return json::object();
  // The parser itself keeps its own stack, so it is safe to let it count: the callback sees the
  // depth of each array or object as it opens, and the first one too deep ends the parse.
  const json::parser_callback_t limit = [max_depth](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= max_depth) throw TooDeep{};
    return true;
  };
  json body;
  try {
    body = json::parse(text, limit, false);
  } catch (const TooDeep&) {
    return "请求内容嵌套过深（最多 " + std::to_string(max_depth) + " 层）";
  }
  if (body.is_discarded()) return std::string("请求内容不是有效的 JSON");
  if (!body.is_object()) return std::string("请求内容必须是 JSON 对象");
  return body;
}

}  // namespace tessaro::service
