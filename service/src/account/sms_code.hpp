#pragma once

// Rules of the one-time sign-in code, apart from storage so they can be tested alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/crypto.hpp"

namespace tessaro::service::account {

inline constexpr int64_t kCodeLifetimeSeconds = 5 * 60;
inline constexpr int64_t kResendIntervalSeconds = 60;
inline constexpr int kMaxCodeTries = 5;

// The code last sent to one number, as stored (never the code itself).
struct PendingCode {
  std::string code_hash;
  int64_t sent_at = 0;
  int64_t expires_at = 0;
  int tries = 0;  // wrong entries so far
};

enum class CodeVerdict { accepted, wrong, expired, exhausted, absent };

// Six random digits, leading zeros kept.
std::string generate_code();

// The stored form of a code: keyed, so a copied database does not reveal live codes.
std::string hash_code(const SecretKey& key, std::string_view phone, std::string_view code);

// Seconds until another code may be sent to this number; 0 when it may be sent now.
int64_t seconds_until_resend(const std::optional<PendingCode>& pending, int64_t now);

// Judges a submitted code (already hashed) against the pending one, in constant time.
// A code is spent by acceptance; after kMaxCodeTries wrong entries it accepts nothing.
CodeVerdict judge_code(const std::optional<PendingCode>& pending, std::string_view submitted_hash,
                       int64_t now);

}  // namespace tessaro::service::account
