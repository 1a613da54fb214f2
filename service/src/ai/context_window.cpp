/*
 * Picks the earlier messages to send with a new one: walks the stored turns newest first, parses
 * and filters each, charges its cost against the budget, stops at the first that would overflow,
 * then restores oldest-first order.
 */
#include "ai/context_window.hpp"

#include <algorithm>

#include "ai/utf8_text.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

size_t cost_of(const json& content, const ContextBudget& budget) {
  if (content.is_string()) return utf8_length(content.get_ref<const std::string&>());
  size_t cost = 0;
  for (const json& part : content) {
    if (!part.is_object()) continue;
    // Stored content may come from a client (add_chat): read its members by their type.
    const auto type = part.find("type");
    const bool text = type != part.end() && *type == "text";
    if (text && part.contains("text") && part["text"].is_string()) {
      cost += utf8_length(part["text"].get_ref<const std::string&>());
    } else {
      // A non-text part, or a text part without a string text, costs chars_per_image: 10 text
      // characters plus an image cost 2010 with defaults.
      cost += budget.chars_per_image;
    }
  }
  return cost;
}

bool is_empty(const json& content) {
  return content.is_string() ? content.get_ref<const std::string&>().empty() : content.empty();
}

}  // namespace

std::vector<ChatMessage> context_window(const std::vector<StoredTurn>& earlier,
                                        const ContextBudget& budget) {
  std::vector<ChatMessage> picked;
  size_t spent = 0;
  for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
    if (picked.size() >= budget.max_messages) break;
    if (it->role != "user" && it->role != "assistant") continue;
    json content = json::parse(it->content, nullptr, false);
    // Content that is not JSON, or JSON other than a string or array, is kept as its raw text.
    if (content.is_discarded() || !(content.is_string() || content.is_array())) {
      content = it->content;
    }
    if (content.is_array()) {
      content.erase(std::remove_if(content.begin(), content.end(),
                                   [](const json& part) {
                                     return part.is_object() &&
                                            part.value("type", json()) == "document";
                                   }),
                    content.end());
    }
    if (is_empty(content)) continue;
    const size_t cost = cost_of(content, budget);
    // Breaking rather than skipping keeps the window contiguous: no older message is taken once
    // one does not fit, even a smaller one.
    if (spent + cost > budget.max_chars) break;
    spent += cost;
    picked.push_back({it->role, std::move(content)});
  }
  std::reverse(picked.begin(), picked.end());
  return picked;
}

}  // namespace tessaro::service::ai
