#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessaro {

// One call from the page: {"id": <number>, "name": <text>, "args": <object, optional>}.
struct BridgeCall {
  nlohmann::json id;
  std::string name;
  nlohmann::json args = nlohmann::json::object();
};

// Reads a call. The id is kept when present even if the rest is malformed, so that the page's
// promise can still be rejected; `id_out` receives it (null when unreadable).
Result<BridgeCall> parse_bridge_call(std::string_view text, nlohmann::json& id_out);

// JSON text of any value; invalid UTF-8 in texts becomes U+FFFD instead of failing.
std::string to_json_text(const nlohmann::json& value);

// The two answers: {"id", "ok": true, "value"} and {"id", "ok": false, "error"}.
std::string bridge_success(const nlohmann::json& id, const nlohmann::json& value);
std::string bridge_failure(const nlohmann::json& id, std::string_view error);

}  // namespace tessaro
