/*
 * Checks base64 against the standard's test vectors, the "+" and "/" digits, zero bytes, and long
 * input without line breaks. Also checks a round trip over byte values and inputs the decoder must
 * refuse.
 */
#include "base64.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesWithPaddingAndWithoutLineBreaks) {
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
      {std::string("\0\0", 2), "AAA="},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::base64_encode(c.bytes), c.text) << c.text;

  std::string large(100000, 'x');
  const std::string text = tessaro::base64_encode(large);
  EXPECT_EQ(text.size(), 133336u);
  EXPECT_EQ(text.find('\n'), std::string::npos);
}

TEST(Base64, DecodesWhatItEncodesAndRejectsTheRest) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Prefixes of 0, 37, 74 and so on up to 222 bytes give tails of zero, one and two bytes.
  for (size_t n = 0; n <= all.size(); n += 37) {
    const std::string bytes = all.substr(0, n);
    EXPECT_EQ(tessaro::base64_decode(tessaro::base64_encode(bytes)), bytes) << n;
  }
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v!A==", "=Zg="})
    EXPECT_FALSE(tessaro::base64_decode(bad)) << bad;
}

}  // namespace
