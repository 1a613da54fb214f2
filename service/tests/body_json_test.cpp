// The request body check: the same values and the same refusals as the JSON library's own
// parser, found by a faster walk, and a raw member checked without being built, its text found
// in the same walk.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <variant>

#include "core/body_json.hpp"

namespace tessaro::service {
namespace {

using nlohmann::json;

// Same values with the same kinds (an unsigned 1 and a signed 1 compare equal in the library).
bool same_tree(const json& a, const json& b) {
  // The type check comes first because the library's == treats an unsigned 1 and a signed 1 as
  // equal. Once == has passed, both trees have the same keys and sizes, so b.at and b[i] below
  // always find their member, and the loops only re-check the kinds of the nested values.
  if (a.type() != b.type() || a != b) return false;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!same_tree(it.value(), b.at(it.key()))) return false;
    }
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (!same_tree(a[i], b[i])) return false;
    }
  }
  return true;
}

// What the library's parser says of `body`, in parse_body's terms.
std::variant<json, std::string> library_verdict(const std::string& body) {
  // No callback and exceptions turned off, so a malformed body yields a discarded value instead of
  // throwing.
  const json parsed = json::parse(body, nullptr, false);
  // These two messages must match parse_body's refusals word for word, because expect_as_library
  // compares the strings. A body that parses but is not an object (an array, text, a number or
  // null) gets the second message, not the first.
  if (parsed.is_discarded()) return std::string("请求内容不是有效的 JSON");
  if (!parsed.is_object()) return std::string("请求内容必须是 JSON 对象");
  return parsed;
}

// With `raw` named, that member is left out of the values, and its text, read by the library,
// is the library's value of it.
void expect_as_library(const std::string& body, const std::string& name,
                       const std::string& raw = {}) {
  const auto ours = parse_body(body, kMaxBodyDepth, raw);
  auto theirs = library_verdict(body);
  // Both variants hold the accepted result at index 0 and the message at index 1, so equal indexes
  // mean both sides accepted or both refused. The ASSERT ends only this call, which is why the
  // damaged-body test checks HasFatalFailure itself.
  ASSERT_EQ(ours.index(), theirs.index()) << name << ": " << body.substr(0, 200);
  if (const auto* parsed = std::get_if<Body>(&ours)) {
    json& expected = std::get<json>(theirs);
    // When the named member exists, its raw text must re-parse to the library's value of it. The
    // member is then erased from the expected tree, because parse_body's values leave it out. If
    // it was named but is absent, or was not named at all, no raw text may come back.
    if (!raw.empty() && expected.contains(raw)) {
      ASSERT_TRUE(parsed->raw.has_value()) << name;
      // A raw text that fails to parse gives a discarded value, whose type differs, so same_tree
      // fails rather than throwing.
      const json value = json::parse(*parsed->raw, nullptr, false);
      EXPECT_TRUE(same_tree(value, expected[raw])) << name << ": " << *parsed->raw;
      expected.erase(raw);
    } else {
      EXPECT_FALSE(parsed->raw.has_value()) << name;
    }
    EXPECT_TRUE(same_tree(parsed->values, expected)) << name << ": " << parsed->values.dump();
  } else {
    EXPECT_EQ(std::get<std::string>(ours), std::get<std::string>(theirs)) << name;
  }
}

TEST(BodyJson, AgreesWithTheLibraryOnValuesAndRefusals) {
  // The long string is 100000 characters, an escaped quote, then 100000 more, so the scanner has
  // to cross a long plain run and still notice an escape far from the start.
  const std::string long_text(100000, 'x');
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"empty object", "{}"},
      {"spaces around", " \t\r\n{ \"a\" : 1 , \"b\":[ ] }\n"},
      {"byte order mark", "\xEF\xBB\xBF{\"a\":1}"},
      {"literals and nesting", R"({"a":[true,false,null,{"b":{}},[[]]]})"},
      {"integers", R"({"a":[0,-0,7,-7,999999999999999999,-999999999999999999]})"},
      {"integers at the edges of 64 bits",
       R"({"a":[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]})"},
      {"fractions and exponents",
       R"({"a":[1.5,-0.0,1e2,1E+2,2.5e-3,1e308,123456789012345678901234]})"},
      {"escapes", R"({"a":"\"\\\/\b\f\n\r\t","b":"\u00e9\u4e2d\ud83d\ude00\u0000"})"},
      {"UTF-8 as it is", "{\"文\":\"中文 é 😀 \x7F\"}"},
      {"a long string with an escape deep inside",
       "{\"a\":\"" + long_text + "\\\"" + long_text + "\"}"},
      {"a repeated name keeps the last", R"({"a":1,"a":[2]})"},
      {"an escaped name", R"({"\u0061":1})"},
      {"not an object: array", "[1]"},
      {"not an object: text", "\"x\""},
      {"not an object: number", "1"},
      {"not an object: null", "null"},
      {"trailing comma in object", R"({"a":1,})"},
      {"trailing comma in array", R"({"a":[1,]})"},
      {"leading zero", R"({"a":01})"},
      {"bare point", R"({"a":1.})"},
      {"point first", R"({"a":.5})"},
      {"plus sign", R"({"a":+1})"},
      {"minus alone", R"({"a":-})"},
      {"empty exponent", R"({"a":1e})"},
      {"number too large for a double", R"({"a":1e400})"},
      {"cut literal", R"({"a":tru})"},
      {"literal run on", R"({"a":nullx})"},
      {"control character in a string", "{\"a\":\"\x01\"}"},
      {"tab in a string", "{\"a\":\"\t\"}"},
      {"unknown escape", R"({"a":"\q"})"},
      {"short unicode escape", R"({"a":"\u12"})"},
      {"lone high surrogate", R"({"a":"\ud800"})"},
      {"lone low surrogate", R"({"a":"\udc00"})"},
      {"high surrogate before a letter", R"({"a":"\ud800\u0041"})"},
      {"overlong encoding", "{\"a\":\"\xC0\x80\"}"},
      {"encoded surrogate", "{\"a\":\"\xED\xA0\x80\"}"},
      {"above U+10FFFF", "{\"a\":\"\xF4\x90\x80\x80\"}"},
      {"lone continuation byte", "{\"a\":\"\x80\"}"},
      {"cut sequence", "{\"a\":\"\xE4\xB8\"}"},
      {"cut sequence at the end", "{\"a\":\"\xE4\xB8"},
      {"unterminated string", R"({"a":"x)"},
      {"missing colon", R"({"a" 1})"},
      {"unquoted name", "{a:1}"},
      {"single quotes", "{'a':1}"},
      {"a comment", R"({"a":1 /* no */})"},
      {"form feed is not white space", "{\"a\":1\f}"},
      {"text after the object", R"({"a":1}x)"},
      {"a second object", R"({"a":1}{})"},
      {"a zero byte after the object", std::string("{\"a\":1}\0x", 9)},
      {"a zero byte inside the object", std::string("{\"a\":\0}", 7)},
      {"unclosed", R"({"a":[1)"},
  };
  // Each body runs twice: once with nothing kept raw and once with "a" raw. For example, "a
  // repeated name keeps the last" must then give the raw text [2], and every refused body must
  // still be refused when "a" is skipped over.
  for (const auto& c : cases) {
    expect_as_library(c.body, c.name);
    expect_as_library(c.body, c.name, "a");
  }
}

// Bodies changed at random places (a byte replaced, removed or put in) from a valid one that
// holds every kind of token: whatever comes out, the verdict is the library's.
TEST(BodyJson, AgreesWithTheLibraryOnDamagedBodies) {
  // The body mixes every token kind: nested objects and arrays, escapes including a surrogate
  // pair, the three literals, a negative fraction with an exponent, and one more than the largest
  // unsigned 64-bit value, which the library keeps as a floating-point number.
  const std::string valid =
      "{\"view_id\":12,\"view_content\":[{\"type\":\"p\",\"children\":[{\"text\":\"第一段 é "
      "\\\"引号\\\" \\u4e2d\\ud83d\\ude00\",\"bold\":true}]},{\"n\":-1.25e-3,\"z\":null,"
      "\"f\":false,\"big\":18446744073709551616}],\"a\":[[],{}]}";
  // Structural characters, number characters, the letters of the literals, control bytes and UTF-8
  // lead and continuation bytes, so random edits can produce broken numbers, broken literals and
  // broken encodings.
  const std::string alphabet =
      "{}[]\",:\\/ -+.0123456789eEtrufalsn\x01\x7F\xC3\xA9\xE4\xB8\xAD\xF0";
  // A fixed seed gives the same 4000 bodies on every run, so a failing round number can be
  // replayed.
  std::mt19937 random(20261216);
  for (int round = 0; round < 4000; ++round) {
    std::string body = valid;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) {
      // The body is never empty here: it starts at the valid body's length and loses at most three
      // bytes, so the modulo is never taken by zero.
      const size_t at = random() % body.size();
      const char byte = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          body[at] = byte;
          break;
        case 1:
          body.erase(at, 1);
          break;
        default:
          body.insert(at, 1, byte);
      }
    }
    expect_as_library(body, "round " + std::to_string(round));
    // view_content is the member that holds most of the tokens, so the raw path sees most of the
    // damage.
    expect_as_library(body, "round " + std::to_string(round) + " with a raw member",
                      "view_content");
    // Stops at the first fatal mismatch so one defect does not flood the output with thousands of
    // failing rounds.
    if (HasFatalFailure()) return;
  }
}

// The deep run is kMaxBodyDepth + 1 opening brackets. In the first body a double comma comes
// before it, so the syntax refusal must win. In the second the depth limit is reached before the
// double comma, so the nesting refusal must win. The refusal follows reading order.
TEST(BodyJson, NestingIsRefusedWhereTheLibraryCountsIt) {
  // Deep nesting after a syntax fault is a syntax fault; before one, it is too deep.
  const std::string deep = std::string(kMaxBodyDepth + 1, '[');
  for (const auto& [body, needle] :
       {std::pair<std::string, const char*>{"{\"a\":1,,\"b\":" + deep, "不是有效"},
        {"{\"b\":" + deep + "1,,", "嵌套"}}) {
    const auto parsed = parse_body(body);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_NE(std::get<std::string>(parsed).find(needle), std::string::npos) << body.substr(0, 20);
  }
}

// The raw text is the member's value exactly as written, with spacing inside kept (as in 2.50) and
// white space around it dropped. The name is matched after unescaping, only a top-level member
// counts, and with a repeated name the last one wins, even when it is null. A body of only white
// space is accepted as an empty object.
TEST(BodyJson, ARawMemberIsFoundAsWrittenAndNotBuilt) {
  const struct {
    const char* name;
    std::string body;
    std::optional<std::string> raw;  // its text, as written
    json values;                     // the rest
  } cases[] = {
      {"plain", R"({"view_id":1,"view_content":[1, 2.50]})", "[1, 2.50]", {{"view_id", 1}}},
      {"first, white space around it",
       " {\n \"view_content\" :\t{\"a\":\"}]\\\"\"} , \"x\":1}",
       R"({"a":"}]\""})",
       {{"x", 1}}},
      {"brackets and quotes inside its strings",
       R"({"view_content":["]}",{"k":"[{\\\"}]}"}],"z":0})",
       R"(["]}",{"k":"[{\\\"}]}"}])",
       {{"z", 0}}},
      {"escapes of every kind inside it",
       R"({"view_content":["\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"],"b":"\\"})",
       R"(["\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00"])",
       {{"b", "\\"}}},
      {"a string ending in escaped backslashes",
       R"({"view_content":"a\\\\","b":1})",
       R"("a\\\\")",
       {{"b", 1}}},
      {"nested arrays and objects with members of its name",
       R"({"view_content":[[[{"view_content":[]}]],[]],"a":{"view_content":2}})",
       R"([[[{"view_content":[]}]],[]])",
       {{"a", {{"view_content", 2}}}}},
      {"an escaped name still names it",
       R"({"view\u005fcontent":"x","b":0})",
       R"("x")",
       {{"b", 0}}},
      {"a repeated name: the last, as the values keep the last of a name",
       R"({"view_content":1,"a":2,"view_content":[2],"a":3})",
       "[2]",
       {{"a", 3}}},
      {"a repeated name, the last null", R"({"view_content":[1],"view_content":null})", "null",
       json::object()},
      {"a nested member of that name is not it",
       R"({"a":{"view_content":1}})",
       std::nullopt,
       {{"a", {{"view_content", 1}}}}},
      {"byte order mark", "\xEF\xBB\xBF{\"view_content\":true}", "true", json::object()},
      {"a number at the end", "{\"view_content\":-1.5e3\n}", "-1.5e3", json::object()},
      {"absent", R"({"view_id":1})", std::nullopt, {{"view_id", 1}}},
      {"empty object", "{}", std::nullopt, json::object()},
      {"a blank body", " \n", std::nullopt, json::object()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_body(c.body, kMaxBodyDepth, "view_content");
    ASSERT_TRUE(std::holds_alternative<Body>(parsed));
    const Body& body = std::get<Body>(parsed);
    // Comparing optionals checks presence as well as the text.
    EXPECT_EQ(body.raw, c.raw);
    EXPECT_EQ(body.values, c.values);
  }
  // Without a raw member named, nothing is kept raw.
  const auto whole = parse_body(R"({"view_content":[1]})");
  ASSERT_TRUE(std::holds_alternative<Body>(whole));
  EXPECT_FALSE(std::get<Body>(whole).raw.has_value());
  EXPECT_EQ(std::get<Body>(whole).values, json::parse(R"({"view_content":[1]})"));
}

// Skipping a member's construction does not skip its checks. The nesting case puts kMaxBodyDepth
// levels inside the member, and the enclosing object makes one more, so the enclosing object
// counts toward the limit. The last case shows the walk goes on after the raw member ends.
TEST(BodyJson, ARawMemberIsCheckedLikeTheRest) {
  const auto with_raw = [](const std::string& body) {
    return parse_body(body, kMaxBodyDepth, "view_content");
  };
  const struct {
    const char* name;
    std::string body;
    const char* needle;
  } refused[] = {
      {"broken UTF-8 inside it", "{\"view_content\":[\"\xC0\x80\"]}", "不是有效"},
      {"a lone surrogate inside it", R"({"view_content":["\udc00"]})", "不是有效"},
      {"a number too large inside it", R"({"view_content":[1e400]})", "不是有效"},
      {"a trailing comma inside it", R"({"view_content":[1,]})", "不是有效"},
      {"nesting too deep inside it",
       "{\"view_content\":" + std::string(kMaxBodyDepth, '[') + std::string(kMaxBodyDepth, ']') +
           "}",
       "嵌套"},
      {"a fault after it", R"({"view_content":[1],"b":})", "不是有效"},
  };
  for (const auto& c : refused) {
    const auto parsed = with_raw(c.body);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.name;
    EXPECT_NE(std::get<std::string>(parsed).find(c.needle), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace tessaro::service
