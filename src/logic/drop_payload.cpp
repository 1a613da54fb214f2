/*
 * The payload starts from the position, and paths are added only for kinds other than Over; Leave
 * has already returned an empty object. drop_event_name falls back to the leave name for a value
 * outside the four kinds.
 */
#include "drop_payload.hpp"

namespace tessaro {

using Kind = platform::DropEvent::Kind;

std::string_view drop_event_name(Kind kind) {
  switch (kind) {
    case Kind::Enter:
      return "drag-enter";
    case Kind::Over:
      return "drag-over";
    case Kind::Drop:
      return "drag-drop";
    case Kind::Leave:
      return "drag-leave";
  }
  return "drag-leave";
}

nlohmann::json drop_payload(const platform::DropEvent& event) {
  if (event.kind == Kind::Leave) return nlohmann::json::object();
  nlohmann::json payload{{"position", {{"x", event.x}, {"y", event.y}}}};
  if (event.kind != Kind::Over) payload["paths"] = event.paths;
  return payload;
}

}  // namespace tessaro
