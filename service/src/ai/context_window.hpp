#pragma once

// The earlier messages sent to the model with a new one: the newest that fit a budget.

#include <cstddef>
#include <string>
#include <vector>

#include "ai/openai_client.hpp"

namespace tessaro::service::ai {

struct ContextBudget {
  size_t max_messages = 40;
  size_t max_chars = 24000;       // text characters across the earlier messages
  size_t chars_per_image = 2000;  // what an image costs against max_chars
  // The Markdown of the notes attached to the new message, all together. The service does not
  // know a model's context window, so this is fixed: with max_chars it stays within 32k tokens
  // even for Chinese text, about one token a character.
  size_t document_chars = 12000;
};

// A stored message: its role and its content as JSON text (a string or an array of parts;
// anything that is not JSON counts as plain text). Parts naming an attached note ("document")
// are not sent: the note's text went with that message only.
struct StoredTurn {
  std::string role;
  std::string content;
};

// The newest of `earlier` (oldest first) that fit the budget, oldest first, as vendor
// messages. Messages without content or with another role than user/assistant are skipped.
std::vector<ChatMessage> context_window(const std::vector<StoredTurn>& earlier,
                                        const ContextBudget& budget);

}  // namespace tessaro::service::ai
