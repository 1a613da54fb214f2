#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessaro::service {

// Arrays and objects may nest this deep in a request body. Copying and writing JSON recurse once
// per level, so a body of a few hundred kilobytes of brackets would otherwise overflow a thread's
// stack; real bodies (document blocks with nested lists included) stay far below it.
constexpr int kMaxBodyDepth = 256;

// A request body read as one JSON object.
struct Body {
  nlohmann::json values;  // always an object; {} for an empty or blank body
  // The text of the raw member's value (see parse_body) exactly as the client wrote it, a view
  // into the request body; the last one when the name repeats, as `values` keeps the last of
  // any other member. nullopt when the body does not hold it or no raw member was named.
  std::optional<std::string_view> raw;
};

// Reads a request body: an empty or blank body is {}. Any other failure is a Chinese message
// for Status 400. The body is checked whole by the rules of the JSON library (syntax, UTF-8,
// numbers it can hold, escapes), and the values are exactly those the library's own parser
// gives.
//
// `raw_member`, when named, is a member of the top-level object whose value is checked like the
// rest but not built: its bounds, found in the same walk, are handed over as Body::raw for a
// handler that stores it byte for byte, and a value of megabytes costs no tree of nodes and no
// second walk. It is absent from Body::values.
std::variant<Body, std::string> parse_body(std::string_view text, int max_depth = kMaxBodyDepth,
                                           std::string_view raw_member = {});

}  // namespace tessaro::service
