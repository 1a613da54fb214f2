#pragma once

// Vendors return a model's reasoning either in a field of its own (`reasoning_content`, or
// `reasoning`) or inline, as a `<think>…</think>` block opening the content.

#include <string>
#include <string_view>

namespace tessaro::service::ai {

struct SplitAnswer {
  std::string reasoning;  // trimmed; empty when there is none
  std::string answer;     // trimmed
};

// `reasoning_field` is the vendor's separate field (empty when absent). A `<think>` block at
// the start of the content is taken as reasoning too; one that never closes (a cut-off answer)
// holds everything that follows it.
SplitAnswer split_reasoning(std::string_view content, std::string_view reasoning_field);

// Leading and trailing white space removed (ASCII white space only).
std::string trim(std::string_view text);

}  // namespace tessaro::service::ai
