/*
 * Separates a model's reasoning from its answer by merging the vendor's separate reasoning field
 * with a leading think block in the content, and provides the ASCII trim that both parts use.
 */
#include "ai/reasoning_split.hpp"

namespace tessaro::service::ai {

std::string trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

SplitAnswer split_reasoning(std::string_view content, std::string_view reasoning_field) {
  constexpr std::string_view kOpen = "<think>";
  constexpr std::string_view kClose = "</think>";
  SplitAnswer split;
  std::string reasoning = trim(reasoning_field);

  const size_t start = content.find_first_not_of(" \t\r\n");
  // The block is recognised only after leading space, tab, CR or LF. A tag found later stays in
  // the answer. For example, "  <think>a</think>b" gives reasoning "a" and answer "b".
  if (start != std::string_view::npos && content.compare(start, kOpen.size(), kOpen) == 0) {
    const size_t body = start + kOpen.size();
    const size_t close = content.find(kClose, body);
    const std::string inline_reasoning =
        trim(content.substr(body, close == std::string_view::npos ? content.npos : close - body));
    if (!inline_reasoning.empty()) {
      // The separate field comes first and the inline block follows it, joined by a blank line.
      if (!reasoning.empty()) reasoning += "\n\n";
      reasoning += inline_reasoning;
    }
    // When the block never closes, everything after it was reasoning, so the answer is empty.
    content = close == std::string_view::npos ? std::string_view()
                                              : content.substr(close + kClose.size());
  }
  split.reasoning = std::move(reasoning);
  split.answer = trim(content);
  return split;
}

}  // namespace tessaro::service::ai
