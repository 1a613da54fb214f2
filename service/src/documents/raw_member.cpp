/*
 * Finds the exact bytes of one member's value in JSON object text without building a tree. Scanner
 * moves a single cursor through the text, skipping a leading UTF-8 byte order mark and whitespace,
 * and reads whole string, container or scalar tokens. raw_member reads each key, colon and value
 * in turn, compares keys with names, and keeps the last value whose key matches. Nothing is
 * validated: a brace, quote or colon that is not where it belongs ends the search with nullopt.
 */
#include "documents/raw_member.hpp"

#include <cstring>
#include <nlohmann/json.hpp>

namespace tessaro::service::documents {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : m_text(text) {
    // Skipping the byte order mark lets the '{' check see the first real character.
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;
  }

  void skip_space() {
    while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                    m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
      ++m_at;
    }
  }
  bool take(char c) {
    skip_space();
    if (m_at < m_text.size() && m_text[m_at] == c) {
      ++m_at;
      return true;
    }
    return false;
  }
  // A string token including its quotes; the cursor is on the opening quote.
  // Quotes are found many bytes at a time (a string may be megabytes of an image); a quote
  // after an odd run of backslashes is escaped.
  std::string_view string_token() {
    const size_t start = m_at++;
    while (m_at < m_text.size()) {
      const auto* quote =
          static_cast<const char*>(std::memchr(m_text.data() + m_at, '"', m_text.size() - m_at));
      if (quote == nullptr) {
        // A string with no closing quote runs to the end of the text.
        m_at = m_text.size();
        break;
      }
      const size_t at = static_cast<size_t>(quote - m_text.data());
      size_t backslashes = 0;
      while (at - backslashes > m_at && m_text[at - backslashes - 1] == '\\') ++backslashes;
      m_at = at + 1;
      if (backslashes % 2 == 0) break;
    }
    return m_text.substr(start, m_at - start);
  }
  // One value of any kind; returns its text.
  std::string_view value() {
    skip_space();
    const size_t start = m_at;
    if (m_at >= m_text.size()) return {};
    const char first = m_text[m_at];
    if (first == '"') {
      string_token();
    } else if (first == '{' || first == '[') {
      // Strings are skipped whole, so brackets inside them do not change the depth; the value ends
      // at the bracket that brings the depth back to zero.
      int depth = 0;
      while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        if (c == '"') {
          string_token();
          continue;
        }
        ++m_at;
        if (c == '{' || c == '[') ++depth;
        if ((c == '}' || c == ']') && --depth == 0) break;
      }
    } else {
      // Numbers, true, false and null run to the next comma, closing bracket or whitespace.
      while (m_at < m_text.size() &&
             std::string_view(",}] \t\r\n").find(m_text[m_at]) == std::string_view::npos) {
        ++m_at;
      }
    }
    return m_text.substr(start, m_at - start);
  }
  bool at_quote() {
    skip_space();
    return m_at < m_text.size() && m_text[m_at] == '"';
  }

 private:
  std::string_view m_text;
  size_t m_at = 0;
};

bool names(std::string_view token, std::string_view name) {
  const std::string_view inner = token.substr(1, token.size() - 2);
  if (inner.find('\\') == std::string_view::npos) return inner == name;
  const auto decoded = nlohmann::json::parse(token, nullptr, false);
  return decoded.is_string() && decoded.get_ref<const std::string&>() == name;
}

}  // namespace

std::optional<std::string_view> raw_member(std::string_view object_text, std::string_view name) {
  Scanner scan(object_text);
  if (!scan.take('{')) return std::nullopt;
  std::optional<std::string_view> found;
  // An empty object has no members and gives nullopt.
  if (scan.take('}')) return found;
  do {
    if (!scan.at_quote()) return std::nullopt;
    const std::string_view key = scan.string_token();
    if (!scan.take(':')) return std::nullopt;
    const std::string_view value = scan.value();
    // A repeated key overwrites the earlier match, giving the last one.
    if (names(key, name)) found = value;
  } while (scan.take(','));
  return found;
}

}  // namespace tessaro::service::documents
