/*
 * Reads and writes the JSON messages of the page bridge. parse_bridge_call checks the call field
 * by field and stores the id as soon as it is valid, so the caller can still answer a call that
 * fails later. The success and failure answers are both written through to_json_text.
 */
#include "bridge_message.hpp"

namespace tessaro {

using nlohmann::json;

Result<BridgeCall> parse_bridge_call(std::string_view text, json& id_out) {
  // Set to null first, so a return for unparsable JSON or a bad id leaves null, never an id from
  // an earlier call.
  id_out = nullptr;
  json message = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (message.is_discarded()) return Error{"bridge message is not valid JSON"};
  if (!message.is_object()) return Error{"bridge message must be an object"};

  auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer())
    return Error{"bridge message needs an integer `id`"};
  id_out = *id;

  auto name = message.find("name");
  if (name == message.end() || !name->is_string())
    return Error{"bridge message needs an operation `name`"};

  BridgeCall call{*id, name->get<std::string>()};
  auto args = message.find("args");
  // A missing or null args keeps the default empty object, so an operation can read args without
  // checking its type.
  if (args != message.end() && !args->is_null()) {
    if (!args->is_object()) return Error{"arguments of `" + call.name + "` must be an object"};
    call.args = *args;
  }
  return call;
}

std::string to_json_text(const json& value) {
  // File names and system texts are bytes, not always UTF-8: never let one stop an answer.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string bridge_success(const json& id, const json& value) {
  return to_json_text(json{{"id", id}, {"ok", true}, {"value", value}});
}

std::string bridge_failure(const json& id, std::string_view error) {
  return to_json_text(json{{"id", id}, {"ok", false}, {"error", error}});
}

}  // namespace tessaro
