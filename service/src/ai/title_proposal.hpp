#pragma once

// A short title for a conversation after its first answer: asked of the model, or taken from
// the start of the first message when the model gives nothing usable.

#include <string>
#include <string_view>
#include <vector>

#include "ai/openai_client.hpp"

namespace tessaro::service::ai {

inline constexpr const char* kUntitled = "新对话";
inline constexpr size_t kTitleMaxChars = 20;

// The request that asks the model for a title of the exchange.
std::vector<ChatMessage> title_request(std::string_view question, std::string_view answer);

// The model's proposal made fit for the sidebar: reasoning, quotes, a "标题：" label and end
// punctuation removed, the first line only, at most kTitleMaxChars characters. Empty when
// nothing usable is left.
std::string clean_title(std::string_view proposal);

// The start of the question (or, without text, of the answer), on one line; kUntitled when
// both are empty.
std::string fallback_title(std::string_view question, std::string_view answer);

}  // namespace tessaro::service::ai
