#pragma once

// A model's Markdown answer as the HTML fragment the conversation view shows: GitHub-flavoured
// (tables, strikethrough with `~~`, autolinks, task lists), raw HTML shown as text rather than
// run, TeX left exactly as written for the typesetter, fenced code in the code-block form.

#include <functional>
#include <string>
#include <string_view>

namespace tessaro::service::ai {

// Yields a fresh element id for each code block; ids must not repeat on one page.
using CodeIdSource = std::function<std::string()>;

// Random ids ("code-" and 12 hex digits), unique across the answers of a conversation.
CodeIdSource random_code_ids();

std::string render_markdown(std::string_view markdown, const CodeIdSource& next_code_id);

}  // namespace tessaro::service::ai
