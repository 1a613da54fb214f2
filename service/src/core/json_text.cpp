/*
 * Scans and writes JSON text without building values. plain_run skips string bytes that need no
 * handling, and utf8_sequence accepts one well-formed multi-byte UTF-8 sequence. is_plain_string
 * alternates the two to decide whether a text can be written unescaped. append_string and
 * append_iso_time add JSON string tokens to an output buffer.
 */
#include "core/json_text.hpp"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessaro::service::json_text {
namespace {

// Printable ASCII other than the quote and the backslash: the bytes a JSON string may carry as
// they are.
bool is_plain_byte(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

bool in(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

}  // namespace

// Returns the count of leading plain bytes; for example, the text ab"c gives 2.
size_t plain_run(std::string_view text) {
  const char* const begin = text.data();
  const char* at = begin;
  const char* const end = begin + text.size();
#ifdef __SSE2__
  // A signed compare below 0x20 also catches every byte from 0x80 up (negative as int8).
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  for (; end - at >= 16; at += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                     _mm_cmplt_epi8(chunk, space));
    if (const int mask = _mm_movemask_epi8(stop); mask != 0) {
      // ctz of the mask is the index of the first stopping byte within the chunk.
      return static_cast<size_t>(at - begin) + static_cast<size_t>(__builtin_ctz(mask));
    }
  }
#else
  // Eight bytes at a time: flags any byte below 0x20, from 0x80 up, or equal to '"' or '\\'.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  const auto zero_byte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  // This loop only skips whole clean words. The trailing bytes, and the word that holds a flagged
  // byte, are left to the byte loop.
  for (; end - at >= 8; at += 8) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    // A flag only ends the word loop. The byte loop then finds the exact stop, so a stray flag
    // costs speed but does not change the result.
    const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
    if ((below_space | (word & kHigh) | zero_byte(word ^ (kOnes * '"')) |
         zero_byte(word ^ (kOnes * '\\'))) != 0) {
      break;
    }
  }
#endif
  while (at < end && is_plain_byte(static_cast<unsigned char>(*at))) ++at;
  return static_cast<size_t>(at - begin);
}

// Returns the length of one well-formed two- to four-byte UTF-8 sequence at the start, or 0.
// ASCII, continuation or other lead bytes, overlong forms, surrogates and sequences cut short all
// give 0, because bytes past the end read as 0.
size_t utf8_sequence(std::string_view text) {
  const auto byte = [&](size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char first = byte(0);
  const auto tail = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (!in(byte(i), 0x80, 0xBF)) return false;
    }
    return true;
  };
  if (in(first, 0xC2, 0xDF)) return tail(1, 2) ? 2 : 0;
  if (first == 0xE0) return in(byte(1), 0xA0, 0xBF) && tail(2, 3) ? 3 : 0;
  if (in(first, 0xE1, 0xEC) || in(first, 0xEE, 0xEF)) return tail(1, 3) ? 3 : 0;
  if (first == 0xED) return in(byte(1), 0x80, 0x9F) && tail(2, 3) ? 3 : 0;
  if (first == 0xF0) return in(byte(1), 0x90, 0xBF) && tail(2, 4) ? 4 : 0;
  if (in(first, 0xF1, 0xF3)) return tail(1, 4) ? 4 : 0;
  if (first == 0xF4) return in(byte(1), 0x80, 0x8F) && tail(2, 4) ? 4 : 0;
  return 0;
}

// True when the text is valid UTF-8 and needs no escapes; an empty text is plain. A quote,
// backslash or control byte makes utf8_sequence return 0, which ends the check as false.
bool is_plain_string(std::string_view text) {
  size_t at = 0;
  while (true) {
    at += plain_run(text.substr(at));
    if (at == text.size()) return true;
    const size_t length = utf8_sequence(text.substr(at));
    if (length == 0) return false;
    at += length;
  }
}

void append_string(std::string& out, std::string_view text) {
  if (!is_plain_string(text)) {
    // Escapes and repairs are rare in stored text: the library writes those.
    out.append(nlohmann::json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

void append_iso_time(std::string& out, int64_t seconds) {
  // Years 1970 to 9999 by the civil calendar (days to year, month, day); other times, which no
  // clock of ours gives, by the general formatting.
  constexpr int64_t kYear10000 = 253402300800;
  if (seconds < 0 || seconds >= kYear10000) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[40];
    // strftime returns the count of characters it wrote, quotes included, and that count is what
    // gets appended.
    out.append(text, std::strftime(text, sizeof text, "\"%Y-%m-%dT%H:%M:%SZ\"", &parts));
    return;
  }
  // Example: 90061 seconds give day 1 and 3661 seconds into it. The steps below turn day 1 into
  // 1970-01-02, and the time prints as 01:01:01.
  const int64_t days = seconds / 86400;
  const int64_t in_day = seconds % 86400;
  // Days are counted from a first of March, so each leap day falls at the end of its year; 146097
  // is the number of days in a 400-year cycle.
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const int64_t day = day_of_year - (153 * shifted_month + 2) / 5 + 1;
  // Shifted months 0 to 9 are March to December, and 10 and 11 are January and February, which
  // count toward the next year.
  const int64_t month = shifted_month < 10 ? shifted_month + 3 : shifted_month - 9;
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  char text[23];
  const auto put = [&text](int at, int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i, value /= 10)
      text[at + i] = static_cast<char>('0' + value % 10);
  };
  // A 22-character template with its quotes; put overwrites each field's digits from right to
  // left, zero-padded to the width.
  std::memcpy(text, "\"0000-00-00T00:00:00Z\"", 22);
  put(1, year, 4);
  put(6, month, 2);
  put(9, day, 2);
  put(12, in_day / 3600, 2);
  put(15, in_day / 60 % 60, 2);
  put(18, in_day % 60, 2);
  out.append(text, 22);
}

}  // namespace tessaro::service::json_text
