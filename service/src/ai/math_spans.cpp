/*
 * Protects TeX from the Markdown parser by a round trip. protect_math first strips any placeholder
 * delimiters from the input. It then makes one left-to-right pass that copies fenced blocks,
 * inline code and backslash escapes unchanged, and at each math opener asks find_closing where the
 * span ends. Each span found is stored and replaced by a numbered placeholder. restore_math
 * reverses this in any string, provided it gets the same spans vector.
 */
#include "ai/math_spans.hpp"

#include <cctype>

namespace tessaro::service::ai {
namespace {

// Private-use characters U+E000 and U+E001 frame a placeholder's number; nothing in Markdown
// treats them specially, so a placeholder stays whole inside one literal.
constexpr std::string_view kOpen = "\xEE\x80\x80";
constexpr std::string_view kClose = "\xEE\x80\x81";

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t run_length(std::string_view text, size_t at, char c) {
  size_t end = at;
  while (end < text.size() && text[end] == c) ++end;
  return end - at;
}

// A fence line: up to any indentation, three or more backticks or tildes.
bool fence_at_line(std::string_view text, size_t line_start, char& fence_char, size_t& length) {
  size_t at = line_start;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at >= text.size() || (text[at] != '`' && text[at] != '~')) return false;
  const size_t run = run_length(text, at, text[at]);
  if (run < 3) return false;
  fence_char = text[at];
  length = run;
  return true;
}

size_t line_end(std::string_view text, size_t at) {
  const size_t end = text.find('\n', at);
  // The result is one past the line feed, or the text's end for a last line without one.
  return end == std::string_view::npos ? text.size() : end + 1;
}

// Where the closing delimiter ends, or npos. Stops at a blank line: math never crosses
// paragraphs.
size_t find_closing(std::string_view text, size_t from, std::string_view close, bool single) {
  for (size_t at = from; at < text.size(); ++at) {
    const char c = text[at];
    // For `\]` and `\)` the backslash begins the closer itself, so it cannot be skipped.
    if (c == '\\' && close != "\\]" && close != "\\)") {
      ++at;  // an escaped character inside TeX (`\$`, `\\`) never closes
      continue;
    }
    if (c == '\n') {
      size_t next = at + 1;
      while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
      // A line holding only spaces or tabs counts as blank, so `$a\n  \nb$` finds no closer.
      if (next >= text.size() || text[next] == '\n') return std::string_view::npos;
    }
    if (text.compare(at, close.size(), close) != 0) continue;
    if (close == "\\]" || close == "\\)") {
      // `\\]` is a TeX line break followed by a bracket, not the closer.
      size_t slashes = 0;
      while (at >= slashes + 1 && text[at - slashes - 1] == '\\') ++slashes;
      // In `\\]` the match begins at the second backslash with one backslash before it; that count
      // is odd, so the match is skipped. In `\\\]` two precede it, so it closes.
      if (slashes % 2 == 1) continue;
      return at + close.size();
    }
    if (single) {
      // After a single-dollar opener, `$$` ends the search with no span.
      if (at + 1 < text.size() && text[at + 1] == '$') return std::string_view::npos;
      // at is at least 1 here, since the opener precedes from. In `costs $5 and $10`, the second
      // `$` follows a space and precedes a digit, so no span forms.
      if (is_space(text[at - 1])) continue;
      if (at + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1]))) continue;
    }
    return at + close.size();
  }
  return std::string_view::npos;
}

}  // namespace

ProtectedText protect_math(std::string_view markdown) {
  // The placeholder characters themselves never come through from the input.
  std::string cleaned;
  cleaned.reserve(markdown.size());
  for (size_t at = 0; at < markdown.size(); ++at) {
    if (markdown.compare(at, kOpen.size(), kOpen) == 0 ||
        markdown.compare(at, kClose.size(), kClose) == 0) {
      // Both delimiters have the same length, so one skip serves either.
      at += kOpen.size() - 1;
      continue;
    }
    cleaned += markdown[at];
  }
  ProtectedText out;
  const std::string_view text = cleaned;
  out.text.reserve(text.size());
  // The index is spans.size() before the push, so placeholders count 0, 1, 2 in order. For
  // example, `a $x$ b` becomes `a `, placeholder 0 and ` b`, with spans holding `$x$`.
  auto keep_span = [&](size_t from, size_t to) {
    out.text += kOpen;
    out.text += std::to_string(out.spans.size());
    out.text += kClose;
    out.spans.emplace_back(text.substr(from, to - from));
  };

  size_t at = 0;
  // Fences count only at a line start; a fenced block is copied up to a line start, so the flag
  // stays true after it.
  bool at_line_start = true;
  while (at < text.size()) {
    if (at_line_start) {
      char fence = 0;
      size_t length = 0;
      if (fence_at_line(text, at, fence, length)) {
        // Copy the fenced block up to and including its closing fence (or the end).
        size_t line = line_end(text, at);
        while (line < text.size()) {
          char other = 0;
          size_t other_length = 0;
          const size_t next = line_end(text, line);
          // The closing fence needs the same character and at least the opening length; an
          // unclosed fence copies everything to the end.
          if (fence_at_line(text, line, other, other_length) && other == fence &&
              other_length >= length) {
            line = next;
            break;
          }
          line = next;
        }
        out.text.append(text.substr(at, line - at));
        at = line;
        continue;
      }
    }
    const char c = text[at];
    at_line_start = c == '\n';
    if (c == '`') {
      const size_t run = run_length(text, at, '`');
      size_t search = at + run;
      size_t close = std::string_view::npos;
      while ((search = text.find('`', search)) != std::string_view::npos) {
        const size_t other = run_length(text, search, '`');
        // Only a run of equal length closes, so a single backtick inside double-backtick code is
        // passed over; with no closer, only the opening run is copied.
        if (other == run) {
          close = search + other;
          break;
        }
        search += other;
      }
      const size_t end = close == std::string_view::npos ? at + run : close;
      out.text.append(text.substr(at, end - at));
      at = end;
      continue;
    }
    if (c == '\\' && at + 1 < text.size()) {
      const char next = text[at + 1];
      if (next == '[' || next == '(') {
        const size_t end = find_closing(text, at + 2, next == '[' ? "\\]" : "\\)", false);
        if (end != std::string_view::npos) {
          keep_span(at, end);
          at = end;
          continue;
        }
      }
      // This way `\$` is copied whole and never opens math.
      out.text.append(text.substr(at, 2));  // an escape outside math stays Markdown's
      at += 2;
      continue;
    }
    if (c == '$') {
      if (at + 1 < text.size() && text[at + 1] == '$') {
        const size_t end = find_closing(text, at + 2, "$$", false);
        if (end != std::string_view::npos) {
          keep_span(at, end);
          at = end;
          continue;
        }
        // Both dollars are copied, so the second cannot open a single-dollar span.
        out.text.append("$$");
        at += 2;
        continue;
      }
      // A `$` followed by white space is no opener; it falls through and is copied as one
      // character.
      if (at + 1 < text.size() && !is_space(text[at + 1])) {
        const size_t end = find_closing(text, at + 1, "$", true);
        if (end != std::string_view::npos) {
          keep_span(at, end);
          at = end;
          continue;
        }
      }
    }
    out.text += c;
    ++at;
  }
  return out;
}

std::string restore_math(std::string_view text, const std::vector<std::string>& spans) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find(kOpen, at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find(kClose, open + kOpen.size());
    // An unclosed placeholder opener ends the search, and the rest is copied unchanged.
    if (close == std::string_view::npos) break;
    const std::string_view number = text.substr(open + kOpen.size(), close - open - kOpen.size());
    size_t index = 0;
    // Fewer than nine digits keep the index below a billion, so it cannot overflow; any non-digit
    // makes the whole number invalid.
    bool valid = !number.empty() && number.size() < 9;
    for (char d : number) {
      if (!std::isdigit(static_cast<unsigned char>(d))) valid = false;
      index = index * 10 + static_cast<size_t>(d - '0');
    }
    out.append(text.substr(at, open - at));
    if (valid && index < spans.size()) {
      out += spans[index];
    } else {
      // An invalid or out-of-range placeholder is kept as written.
      out.append(text.substr(open, close + kClose.size() - open));
    }
    at = close + kClose.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace tessaro::service::ai
