#pragma once

// The sign-in captcha: a proof of work the page solves before it may ask for an SMS code.
// A challenge is "v1.<nonce>.<expires>.<bits>.<mac>", signed with the service's captcha key so
// the service keeps no state until a solution is spent. The page searches a decimal solution
// such that SHA-256(challenge + ":" + solution) begins with `bits` zero bits.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service::account {

struct CaptchaChallenge {
  std::string text;
  int bits = 0;
  int64_t expires_at = 0;  // Unix seconds
};

enum class CaptchaVerdict { passed, malformed, forged, expired, unsolved };

struct CaptchaCheck {
  CaptchaVerdict verdict = CaptchaVerdict::malformed;
  std::string nonce;       // set when passed: spend it once
  int64_t expires_at = 0;  // set when passed: the nonce may be forgotten after this
};

class Captcha {
 public:
  static constexpr int64_t kLifetimeSeconds = 300;

  Captcha(const SecretKey& key, int bits) : m_key(key), m_bits(bits) {}

  CaptchaChallenge issue(int64_t now) const { return issue(now, m_bits); }
  // A challenge of the given difficulty (raised under load); `bits` is clamped to 0..64.
  CaptchaChallenge issue(int64_t now, int bits) const;
  int base_bits() const { return m_bits; }
  // Checks signature, expiry and work; does not know whether the nonce was spent before.
  CaptchaCheck check(std::string_view challenge, std::string_view solution, int64_t now) const;

 private:
  SecretKey m_key;
  int m_bits;
};

// True when SHA-256(challenge + ":" + solution) begins with at least `bits` zero bits.
bool meets_difficulty(std::string_view challenge, std::string_view solution, int bits);

}  // namespace tessaro::service::account
