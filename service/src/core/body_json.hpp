#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace tessaro::service {

// Arrays and objects may nest this deep in a request body. Copying and writing JSON recurse once
// per level, so a body of a few hundred kilobytes of brackets would otherwise overflow a thread's
// stack; real bodies (document blocks with nested lists included) stay far below it.
constexpr int kMaxBodyDepth = 256;

// A request body read as one JSON object: an empty or blank body is {}. Any other failure is a
// Chinese message for Status 400.
std::variant<nlohmann::json, std::string> parse_body(std::string_view text,
                                                     int max_depth = kMaxBodyDepth);

}  // namespace tessaro::service
