/*
 * Turns a fenced code block's info string and code into the fixed HTML form the conversation view
 * reads, with every inserted value escaped and the language lowercased for the class.
 */
#include "ai/code_block_html.hpp"

#include <cctype>

#include "ai/html_text.hpp"

namespace tessaro::service::ai {

std::string code_language(std::string_view info) {
  std::string language;
  size_t at = info.find_first_not_of(" \t");
  // Scanning starts at the first non-blank character and stops at a blank, '{' or ',', or at 32
  // kept characters, so " c++ {.x}" yields "c++"; an all-blank info gives npos and the loop never
  // runs.
  for (; at < info.size() && language.size() < 32; ++at) {
    const unsigned char c = static_cast<unsigned char>(info[at]);
    if (c == ' ' || c == '\t' || c == '{' || c == ',') break;
    if (std::isalnum(c) || c == '+' || c == '#' || c == '-' || c == '_' || c == '.') {
      language += static_cast<char>(c);
    }
  }
  return language.empty() ? "plaintext" : language;
}

std::string code_block_html(std::string_view info, std::string_view code, std::string_view id) {
  const std::string language = code_language(info);
  std::string grammar;
  // The label keeps its case ("Python") while the class gets "language-python".
  for (char c : language) grammar += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string safe_id = escape_html(id);

  std::string html;
  html.reserve(code.size() + 320);
  html += "<div class=\"code-block\"><div class=\"code-header\"><span class=\"code-lang\">";
  html += escape_html(language);
  html += "</span><button type=\"button\" class=\"copy-btn\" data-code-id=\"";
  html += safe_id;
  html += "\"><span>复制</span></button></div><pre><code id=\"";
  html += safe_id;
  html += "\" class=\"language-";
  html += escape_html(grammar);
  html += "\">";
  html += escape_html(code);
  html += "</code></pre></div>";
  return html;
}

}  // namespace tessaro::service::ai
