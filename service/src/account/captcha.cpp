/*
 * Issues and checks the stateless sign-in captcha. Captcha::issue signs
 * "v1.<nonce>.<expires>.<bits>" with an HMAC under the service's key and appends the MAC, so
 * nothing is stored until a solution is spent. Captcha::check parses the text back, checks its
 * shape first, then the MAC, then the expiry, and last the proof of work through meets_difficulty.
 * On success it returns the nonce and its expiry, so the caller can record the nonce as spent.
 */
#include "account/captcha.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace tessaro::service::account {
namespace {

constexpr std::string_view kVersion = "v1";
constexpr size_t kMaxSolutionDigits = 20;

// Keeps empty parts: "a..b" gives three parts, and an empty text gives one empty part, so a wrong
// count of separators always fails the five-part check in check.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Accepts only a whole, non-empty decimal that fits int64_t; trailing text such as "12x" is
// refused, and a leading minus is accepted.
std::optional<int64_t> parse_integer(std::string_view text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool is_lower_hex(std::string_view text, size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

CaptchaChallenge Captcha::issue(int64_t now, int bits) const {
  CaptchaChallenge challenge;
  // The clamp keeps the signed bits within the 0..64 range that check accepts, so an issued
  // challenge can always be checked.
  challenge.bits = std::clamp(bits, 0, 64);
  challenge.expires_at = now + kLifetimeSeconds;
  const std::string body = std::string(kVersion) + "." + random_hex(16) + "." +
                           std::to_string(challenge.expires_at) + "." +
                           std::to_string(challenge.bits);
  challenge.text = body + "." + hmac_sha256_hex(m_key, body);
  return challenge;
}

CaptchaCheck Captcha::check(std::string_view challenge, std::string_view solution,
                            int64_t now) const {
  CaptchaCheck result;
  const auto parts = split(challenge, '.');
  // The nonce must be 32 lower-case hex characters and the MAC 64. A solution of at most 20 digits
  // is enough to cover the 64-bit range a solver would search.
  if (parts.size() != 5 || parts[0] != kVersion || !is_lower_hex(parts[1], 32) ||
      !is_lower_hex(parts[4], 64) || solution.empty() || solution.size() > kMaxSolutionDigits) {
    return result;
  }
  for (char c : solution) {
    if (c < '0' || c > '9') return result;
  }
  const auto expires = parse_integer(parts[2]);
  const auto bits = parse_integer(parts[3]);
  if (!expires || !bits || *bits < 0 || *bits > 64) return result;

  // The signed body is everything before the final "." and the 64-character MAC.
  const std::string_view body = challenge.substr(0, challenge.size() - parts[4].size() - 1);
  // The MAC is checked before the expiry, so an altered challenge is reported as forged even when
  // its claimed time has already passed.
  if (!equal_constant_time(hmac_sha256_hex(m_key, body), parts[4])) {
    result.verdict = CaptchaVerdict::forged;
    return result;
  }
  if (*expires <= now) {
    result.verdict = CaptchaVerdict::expired;
    return result;
  }
  // The challenge carries its own difficulty; a signed one can only be easier than today's
  // setting if the setting was raised since, which the lifetime bounds.
  if (!meets_difficulty(challenge, solution, static_cast<int>(*bits))) {
    result.verdict = CaptchaVerdict::unsolved;
    return result;
  }
  result.verdict = CaptchaVerdict::passed;
  result.nonce = std::string(parts[1]);
  result.expires_at = *expires;
  return result;
}

bool meets_difficulty(std::string_view challenge, std::string_view solution, int bits) {
  std::string input;
  input.reserve(challenge.size() + 1 + solution.size());
  input.append(challenge).append(":").append(solution);
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  // Bits are read from the most significant bit of each byte. For example, 12 bits needs byte 0 to
  // be zero and the top four bits of byte 1 to be zero. At most 64 bits are read, so only the
  // first 8 of the 32 digest bytes are ever examined.
  for (int i = 0; i < bits; ++i) {
    if (digest[i / 8] & (0x80 >> (i % 8))) return false;
  }
  return true;
}

}  // namespace tessaro::service::account
