#pragma once

#include <optional>
#include <string_view>

namespace tessaro::service::documents {

// The exact text of member `name` of the JSON object `object_text` (the last one, when the
// name repeats, as the parser keeps it), or nullopt when it is absent. The text must already
// have been accepted by a JSON parser: this only finds where the member's value lies, so a
// document is stored byte for byte as the client wrote it.
std::optional<std::string_view> raw_member(std::string_view object_text, std::string_view name);

}  // namespace tessaro::service::documents
