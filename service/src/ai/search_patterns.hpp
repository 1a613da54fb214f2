#pragma once

// A search term as the stores' text queries take it: literally, never as query syntax.

#include <string>

namespace tessaro::service::ai {

// The term as one FTS5 phrase: quoted, inner quotes doubled.
inline std::string fts_phrase(const std::string& term) {
  std::string phrase = "\"";
  for (char c : term) {
    phrase += c;
    if (c == '"') phrase += '"';
  }
  return phrase + "\"";
}

// The term as a LIKE pattern (with ESCAPE '\') that matches it anywhere.
inline std::string like_pattern(const std::string& term) {
  std::string pattern = "%";
  for (char c : term) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

}  // namespace tessaro::service::ai
