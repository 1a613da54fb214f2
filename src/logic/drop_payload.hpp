#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/drop_event.hpp"

namespace tessaro {

// The page's names for the four drop events: "drag-enter", "drag-over", "drag-drop", "drag-leave".
std::string_view drop_event_name(platform::DropEvent::Kind kind);

// {paths, position: {x, y}} for enter and drop, {position} for over, {} for leave.
nlohmann::json drop_payload(const platform::DropEvent& event);

}  // namespace tessaro
