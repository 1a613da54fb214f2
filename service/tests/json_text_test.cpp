// JSON text read and written by hand: the same bytes as the JSON library's writer and the same
// judgement of UTF-8, however the bytes fall against the scanner's blocks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/json_text.hpp"
#include "records/iso_time.hpp"

namespace tessaro::service::json_text {
namespace {

using nlohmann::json;

// Each byte that must end a plain run is set at every index of a 40-byte run of 'a', so it lands
// at every offset against the scanner's blocks, and plain_run must return exactly that index: a
// stop at index 17 gives 17.
TEST(JsonText, PlainRunStopsAtTheFirstByteThatNeedsAttention) {
  for (const char stop : {'"', '\\', '\x01', '\x1F', '\n', '\x80', '\xE4', '\xFF'}) {
    for (size_t at = 0; at < 40; ++at) {
      std::string text(40, 'a');
      text[at] = stop;
      EXPECT_EQ(plain_run(text), at)
          << "byte " << int(static_cast<unsigned char>(stop)) << " at " << at;
    }
  }
  // 37 spaces, then tilde and DEL, make 39 bytes with nothing to stop at, so the run covers the
  // whole text.
  EXPECT_EQ(plain_run(std::string(37, ' ') + "~\x7F"), 39u) << "space, tilde and DEL are plain";
  EXPECT_EQ(plain_run(""), 0u);
}

// Each case pairs bytes with the length utf8_sequence must report for them. A length of zero marks
// a sequence it has to refuse.
TEST(JsonText, Utf8SequencesAreJudgedByTheirRanges) {
  const struct {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"\xC3\xA9", 2},         {"\xE4\xB8\xAD", 3},
      {"\xF0\x9F\x98\x80", 4}, {"\xF4\x8F\xBF\xBF", 4},
      {"\xEF\xBF\xBD", 3},     {"\xED\x9F\xBF", 3},
      {"\xC0\x80", 0},         {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},     {"\xED\xA0\x80", 0},
      {"\xF0\x8F\xBF\xBF", 0}, {"\xF4\x90\x80\x80", 0},
      {"\xF5\x80\x80\x80", 0}, {"\x80", 0},
      {"\xE4\xB8", 0},         {"\xC3\x28", 0},
      {"\xF0\x9F\x98", 0},
  };
  for (const auto& c : cases) {
    // The bytes are wrapped as a JSON binary so that a failure prints their values rather than raw
    // text.
    EXPECT_EQ(utf8_sequence(c.bytes), c.length) << json::binary({c.bytes.begin(), c.bytes.end()});
  }
}

// append_string must give the same bytes as the library's dump with ensure_ascii off and broken
// UTF-8 replaced. The cases include empty text, escapes, control bytes, a zero byte, broken and
// cut sequences, and a quote past the first 32 bytes.
TEST(JsonText, StringsAreWrittenAsTheLibraryWritesThem) {
  const std::string cases[] = {
      "",
      "plain text",
      "中文标题 😀 é",
      "quote \" and backslash \\ and slash /",
      "controls \x01\b\f\n\r\t\x1F and DEL \x7F",
      std::string("zero \0 byte", 11),
      "broken \xC0\x80 UTF-8 \xE4\xB8",
      "cut at the end \xF0\x9F",
      std::string(33, 'x') + "\"" + std::string(15, 'y'),
  };
  for (const auto& text : cases) {
    // The leading bracket checks that append_string appends to what is already written instead of
    // replacing it.
    std::string written = "[";
    append_string(written, text);
    EXPECT_EQ(written, "[" + json(text).dump(-1, ' ', false, json::error_handler_t::replace));
  }
}

// For each second count, negative ones included, append_iso_time must give records::iso_time's
// text in quotes.
TEST(JsonText, TimesAreWrittenAsIsoTimeWritesThem) {
  for (const int64_t seconds :
       {int64_t{0}, int64_t{59}, int64_t{86399}, int64_t{86400}, int64_t{951782400},
        int64_t{951868799}, int64_t{1767225599}, int64_t{1781234567}, int64_t{4102444800},
        int64_t{253402300799}, int64_t{253402300800}, int64_t{-1}, int64_t{-86401}}) {
    std::string written;
    append_iso_time(written, seconds);
    EXPECT_EQ(written, "\"" + records::iso_time(seconds) + "\"") << seconds;
  }
}

}  // namespace
}  // namespace tessaro::service::json_text
