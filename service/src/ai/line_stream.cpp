/*
 * Builds the stream's lines: each public helper turns its argument into JSON, and line() frames it
 * as the code, a colon, compact JSON and a line feed.
 */
#include "ai/line_stream.hpp"

#include <nlohmann/json.hpp>

namespace tessaro::service::ai {
namespace {

using nlohmann::json;

std::string line(char code, const json& value) {
  std::string text(1, code);
  text.push_back(':');
  // The JSON has no indentation, keeps non-ASCII as UTF-8 and replaces invalid bytes instead of
  // throwing; error_line("x") yields 3:"x" and a line feed.
  text += value.dump(-1, ' ', false, json::error_handler_t::replace);
  text.push_back('\n');
  return text;
}

}  // namespace

std::string text_line(std::string_view text) {
  return line('0', std::string(text));
}

std::string finish_line(std::string_view finish_reason, const std::optional<LineUsage>& usage) {
  json value = {{"finishReason", std::string(finish_reason)}};
  if (usage) {
    value["usage"] = {{"promptTokens", usage->prompt_tokens},
                      {"completionTokens", usage->completion_tokens}};
  }
  return line('d', value);
}

std::string error_line(std::string_view message) {
  return line('3', std::string(message));
}

std::string data_line(const json& item) {
  return line('2', json::array({item}));
}

}  // namespace tessaro::service::ai
