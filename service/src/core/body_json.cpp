#include "core/body_json.hpp"

#include <cstdint>

#include "core/json_text.hpp"

namespace tessaro::service {
namespace {

using nlohmann::json;

struct Invalid {};
struct TooDeep {};

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One pass over the text that checks it and builds the values as it goes, by the same rules as
// the JSON library's parser (RFC 8259; UTF-8 checked; depth counted as it counts). Strings are
// scanned many bytes at a time and copied whole; a number beyond the plain integers is handed
// to the library, which decides what it can hold. Failures are thrown: Invalid, TooDeep.
class BodyParser {
 public:
  BodyParser(std::string_view text, int max_depth, std::string_view raw_member)
      : m_text(text), m_max_depth(max_depth), m_raw_member(raw_member) {
    if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;  // a byte order mark, as the library
  }

  json document() {
    json value = parse_value(0);
    skip_space();
    // The library takes a zero byte as the end of the text, and so does this.
    if (m_at != m_text.size() && m_text[m_at] != '\0') throw Invalid{};
    return value;
  }

  // The raw member's value text, once document() has accepted the whole.
  std::optional<std::string_view> raw() const { return m_raw; }

 private:
  void skip_space() {
    while (m_at < m_text.size()) {
      const char c = m_text[m_at];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++m_at;
    }
  }
  char peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
  void expect(char c) {
    skip_space();
    if (peek() != c) throw Invalid{};
    ++m_at;
  }
  void open_container(int depth) {
    if (depth >= m_max_depth) throw TooDeep{};
    ++m_at;
  }

  json parse_value(int depth) {
    skip_space();
    switch (peek()) {
      case '{': {
        open_container(depth);
        json object = json::object();
        members([&](std::string key) {
          if (depth == 0 && !m_raw_member.empty() && key == m_raw_member) {
            skip_space();
            const size_t start = m_at;
            check_value(depth + 1);
            m_raw = m_text.substr(start, m_at - start);  // the last, when the name repeats
          } else {
            object[std::move(key)] = parse_value(depth + 1);
          }
        });
        return object;
      }
      case '[': {
        open_container(depth);
        json array = json::array();
        elements([&] { array.push_back(parse_value(depth + 1)); });
        return array;
      }
      case '"':
        return string_value();
      case 't':
        return literal("true"), json(true);
      case 'f':
        return literal("false"), json(false);
      case 'n':
        return literal("null"), json(nullptr);
      default:
        return number();
    }
  }

  // The same checks as parse_value, building nothing.
  void check_value(int depth) {
    skip_space();
    switch (peek()) {
      case '{':
        open_container(depth);
        members([&](const std::string&) { check_value(depth + 1); });
        return;
      case '[':
        open_container(depth);
        elements([&] { check_value(depth + 1); });
        return;
      case '"':
        scan_string();
        return;
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        number();
    }
  }

  // After the opening brace: the members up to and including the closing one.
  template <typename Member>
  void members(Member&& member) {
    skip_space();
    if (peek() == '}') {
      ++m_at;
      return;
    }
    do {
      skip_space();
      if (peek() != '"') throw Invalid{};
      member(key());
      skip_space();
    } while (peek() == ',' && (++m_at, true));
    expect('}');
  }

  template <typename Element>
  void elements(Element&& element) {
    skip_space();
    if (peek() == ']') {
      ++m_at;
      return;
    }
    do {
      element();
      skip_space();
    } while (peek() == ',' && (++m_at, true));
    expect(']');
  }

  // A member name, then its colon.
  std::string key() {
    std::string name = string_value();
    expect(':');
    return name;
  }

  // Walks a string token from its opening quote to past its closing one; true when it holds an
  // escape. Refuses control characters, broken UTF-8, unknown escapes and a surrogate escape
  // that is not one half of a pair in order.
  bool scan_string() {
    ++m_at;
    bool escaped = false;
    while (true) {
      m_at += json_text::plain_run(m_text.substr(m_at));
      if (m_at >= m_text.size()) throw Invalid{};
      const auto c = static_cast<unsigned char>(m_text[m_at]);
      if (c == '"') {
        ++m_at;
        return escaped;
      }
      if (c == '\\') {
        escaped = true;
        const char what = m_at + 1 < m_text.size() ? m_text[m_at + 1] : '\0';
        if (what != 'u') {
          if (what == '\0' || std::string_view("\"\\/bfnrt").find(what) == std::string_view::npos) {
            throw Invalid{};
          }
          m_at += 2;
          continue;
        }
        const unsigned unit = code_unit(m_at);
        m_at += 6;
        if (unit >= 0xDC00 && unit <= 0xDFFF) throw Invalid{};
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          const unsigned low = m_text.substr(m_at, 2) == "\\u" ? code_unit(m_at) : 0;
          if (low < 0xDC00 || low > 0xDFFF) throw Invalid{};
          m_at += 6;
        }
        continue;
      }
      if (c < 0x20) throw Invalid{};
      const size_t length = json_text::utf8_sequence(m_text.substr(m_at));
      if (length == 0) throw Invalid{};
      m_at += length;
    }
  }

  // The four hex digits of the \u escape at `at`.
  unsigned code_unit(size_t at) const {
    unsigned unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
      if (i >= m_text.size() || !is_hex(m_text[i])) throw Invalid{};
      const char c = m_text[i];
      unit = unit * 16 + (is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return unit;
  }

  // The text of a string token that scan_string accepted, its escapes decoded.
  std::string decoded(size_t start, size_t end) const {
    std::string out;
    out.reserve(end - start);
    for (size_t at = start + 1; at + 1 < end;) {
      const size_t run = m_text.substr(at, end - 1 - at).find('\\');
      if (run == std::string_view::npos) {
        out.append(m_text.substr(at, end - 1 - at));
        break;
      }
      out.append(m_text.substr(at, run));
      at += run;
      const char what = m_text[at + 1];
      if (what != 'u') {
        static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
        out.push_back(kTo[kFrom.find(what)]);
        at += 2;
        continue;
      }
      uint32_t point = code_unit(at);
      at += 6;
      if (point >= 0xD800 && point <= 0xDBFF) {
        point = 0x10000 + ((point - 0xD800) << 10) + (code_unit(at) - 0xDC00);
        at += 6;
      }
      append_utf8(out, point);
    }
    return out;
  }

  static void append_utf8(std::string& out, uint32_t point) {
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }

  // A string token from the cursor, as a value.
  std::string string_value() {
    const size_t start = m_at;
    if (scan_string()) return decoded(start, m_at);
    return std::string(m_text.substr(start + 1, m_at - start - 2));
  }

  void literal(std::string_view word) {
    if (m_text.substr(m_at, word.size()) != word) throw Invalid{};
    m_at += word.size();
  }

  // A number by the JSON grammar. Integers of up to 18 digits are converted here; anything else
  // by the library, which decides what it can hold.
  json number() {
    const size_t start = m_at;
    const bool negative = peek() == '-';
    if (negative) ++m_at;
    if (peek() == '0') {
      ++m_at;
    } else if (is_digit(peek())) {
      while (is_digit(peek())) ++m_at;
    } else {
      throw Invalid{};
    }
    const size_t digits = m_at - start - (negative ? 1 : 0);
    bool integer = true;
    if (peek() == '.') {
      integer = false;
      ++m_at;
      if (!is_digit(peek())) throw Invalid{};
      while (is_digit(peek())) ++m_at;
    }
    if (peek() == 'e' || peek() == 'E') {
      integer = false;
      ++m_at;
      if (peek() == '+' || peek() == '-') ++m_at;
      if (!is_digit(peek())) throw Invalid{};
      while (is_digit(peek())) ++m_at;
    }
    const std::string_view token = m_text.substr(start, m_at - start);
    if (integer && digits <= 18) {
      uint64_t value = 0;
      for (char c : token.substr(negative ? 1 : 0)) value = value * 10 + (c - '0');
      if (negative) return json(static_cast<int64_t>(-static_cast<int64_t>(value)));
      return json(value);
    }
    return library_value(token);
  }

  static json library_value(std::string_view token) {
    json value = json::parse(token, nullptr, false);
    if (value.is_discarded()) throw Invalid{};  // e.g. a number too large for a double
    return value;
  }

  std::string_view m_text;
  size_t m_at = 0;
  int m_max_depth;
  std::string_view m_raw_member;
  std::optional<std::string_view> m_raw;
};

}  // namespace

std::variant<Body, std::string> parse_body(std::string_view text, int max_depth,
                                           std::string_view raw_member) {
  if (is_blank(text)) return Body{json::object(), std::nullopt};
  Body body;
  try {
    BodyParser parser(text, max_depth, raw_member);
    body.values = parser.document();
    body.raw = parser.raw();
  } catch (const TooDeep&) {
    return "请求内容嵌套过深（最多 " + std::to_string(max_depth) + " 层）";
  } catch (const Invalid&) {
    return std::string("请求内容不是有效的 JSON");
  }
  if (!body.values.is_object()) return std::string("请求内容必须是 JSON 对象");
  return body;
}

}  // namespace tessaro::service
