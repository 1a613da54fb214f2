#pragma once

// The line stream the editor's assistant reads: one line per part, `code:JSON` and a line
// feed. `0:` carries a piece of the answer's text, `d:` ends the answer with its finish reason
// and usage, `3:` ends it with a failure the user reads, `2:` carries data beside the text.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

// The content type of the stream: UTF-8 text.
inline constexpr const char* kLineStreamType = "text/plain; charset=utf-8";

struct LineUsage {
  int64_t prompt_tokens = 0;
  int64_t completion_tokens = 0;
};

// `0:"…"` — the text as a JSON string (bytes that are not UTF-8 become U+FFFD).
std::string text_line(std::string_view text);

// `d:{"finishReason":"…","usage":{"promptTokens":…,"completionTokens":…}}`, usage only when
// known.
std::string finish_line(std::string_view finish_reason, const std::optional<LineUsage>& usage);

// `3:"…"` — the failure's message as a JSON string.
std::string error_line(std::string_view message);

// `2:[…]` — one data item (a JSON object) in the array the code takes; for readers that want
// more than the text.
std::string data_line(const nlohmann::json& item);

}  // namespace tessaro::service::ai
