/*
 * Turns an HTML fragment from a client into plain text, and turns plain text into the service's
 * own simple HTML. html_message_text walks the fragment once: it decodes character references and
 * skips tags whole with tag_end. It drops comments and the bodies of script and style, and adds a
 * newline for line-breaking tags. tidy_lines then trims spaces and collapses runs of empty lines.
 * text_message_html escapes the text with ai::escape_html and writes each newline as <br>, so only
 * text and line breaks survive the round trip.
 */
#include "conversations/client_message_html.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <utility>

#include "ai/html_text.hpp"

namespace tessaro::service::conversations {
namespace {

// The cast keeps negative char values out of isalnum. A tag name stops at the first other
// character, so "<h1 class=x>" gives "h1".
bool is_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Tag names are compared in lower case, so <BR> and <Script> match.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Tags at which the text goes on on a new line.
bool breaks_line(const std::string& name) {
  static const std::array<const char*, 17> kNames = {"br", "p",  "div", "li",         "tr",   "h1",
                                                     "h2", "h3", "h4",  "h5",         "h6",   "pre",
                                                     "ul", "ol", "hr",  "blockquote", "table"};
  for (const char* known : kNames) {
    if (name == known) return true;
  }
  return false;
}

// Zero, values past U+10FFFF and surrogates become U+FFFD, so "&#0;" writes no NUL. Encoding takes
// 1 to 4 bytes by range: 0x20AC gives E2 82 AC.
void append_utf8(std::string& out, uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes the reference at html[at] ('&'); returns the characters it used, 0 when it is none.
size_t decode_reference(std::string_view html, size_t at, std::string& out) {
  // The semicolon must lie at most 10 characters past the '&'. Otherwise 0 is returned and the
  // caller copies the '&' as text.
  const size_t end = html.find(';', at);
  if (end == std::string_view::npos || end - at > 10) return 0;
  const std::string_view name = html.substr(at + 1, end - at - 1);
  // All digits must parse: "&#x41;" gives "A" and "&#12a;" is rejected. An overflowing number
  // makes from_chars fail, which rejects it too.
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t code = 0;
    const auto [stop, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || error != std::errc() || stop != digits.data() + digits.size()) return 0;
    append_utf8(out, code);
    return end - at + 1;
  }
  // Only these names decode; any other, such as "&copy;", stays literal. nbsp becomes a plain
  // space.
  static const std::pair<std::string_view, const char*> kNamed[] = {
      {"lt", "<"},   {"gt", ">"},   {"amp", "&"},         {"quot", "\""},
      {"apos", "'"}, {"nbsp", " "}, {"hellip", "\u2026"}, {"mdash", "\u2014"}};
  for (const auto& [known, text] : kNamed) {
    if (name == known) {
      out += text;
      return end - at + 1;
    }
  }
  return 0;
}

// The end of the tag that starts at html[at] ('<'), past quoted attribute values.
size_t tag_end(std::string_view html, size_t at) {
  // Quotes are tracked, so the '>' inside <a title="x>y"> does not end the tag. A tag never closed
  // runs to the end of the fragment.
  char quote = 0;
  for (size_t i = at + 1; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return html.size();
}

// Drops CR and strips spaces and tabs before each newline. At most two newlines in a row are kept,
// and none before the first text. Example: "a  \n\n\n\nb" becomes "a\n\nb".
std::string tidy_lines(const std::string& text) {
  std::string out;
  size_t blank_run = 0;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      if (++blank_run > 2 || out.empty()) continue;
    } else {
      blank_run = 0;
    }
    out += c;
  }
  while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
  const size_t start = out.find_first_not_of(" \t\n");
  return start == std::string::npos ? std::string() : out.substr(start);
}

}  // namespace

// References are decoded before the tag check. A '<' opens a tag only before a letter, '/', '!' or
// '?', so "a < b" stays text. A comment with no "-->" drops the rest of the fragment.
std::string html_message_text(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  for (size_t at = 0; at < html.size();) {
    const char c = html[at];
    if (c == '&') {
      const size_t used = decode_reference(html, at, text);
      if (used > 0) {
        at += used;
        continue;
      }
    }
    const bool opens_tag = c == '<' && at + 1 < html.size() &&
                           (std::isalpha(static_cast<unsigned char>(html[at + 1])) ||
                            html[at + 1] == '/' || html[at + 1] == '!' || html[at + 1] == '?');
    if (!opens_tag) {
      text += c;
      ++at;
      continue;
    }
    if (html.compare(at, 4, "<!--") == 0) {
      const size_t close = html.find("-->", at + 4);
      at = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const size_t end = tag_end(html, at);
    // Closing tags skip their '/', so </p> also yields "p" and breaks the line.
    size_t name_start = at + 1 + (html[at + 1] == '/' ? 1 : 0);
    size_t name_end = name_start;
    while (name_end < end && is_name_char(html[name_end])) ++name_end;
    const std::string name = lower(html.substr(name_start, name_end - name_start));
    at = end;
    // Only an opening tag starts the skip, and a stray closing tag is just dropped. The closing
    // tag is searched case-insensitively; if none is found, the rest is dropped.
    if ((name == "script" || name == "style") && html[name_start - 1] != '/') {
      // Their content is code, not text of the message.
      const std::string closing = "</" + name;
      size_t close = at;
      while (close < html.size() && lower(html.substr(close, closing.size())) != closing) ++close;
      at = close < html.size() ? tag_end(html, close) : html.size();
      continue;
    }
    // Each <br> adds a newline, so several give several lines. Other block tags, opening or
    // closing, add one only when the text is not empty and does not already end with one.
    if (name == "br" || (breaks_line(name) && !text.empty() && text.back() != '\n')) {
      text += '\n';
    }
  }
  return tidy_lines(text);
}

// Escaping comes first, and CRs are dropped, so CRLF gives a single <br>.
std::string text_message_html(std::string_view text) {
  std::string html;
  for (char c : ai::escape_html(text)) {
    if (c == '\n') {
      html += "<br>";
    } else if (c != '\r') {
      html += c;
    }
  }
  return html;
}

}  // namespace tessaro::service::conversations
