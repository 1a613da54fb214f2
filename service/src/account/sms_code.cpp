/*
 * Implements the one-time-code rules the stores call inside their transactions: making, hashing,
 * pacing and judging a code.
 */
#include "account/sms_code.hpp"

#include <algorithm>

namespace tessaro::service::account {

std::string generate_code() {
  std::string code = std::to_string(random_below(1000000));
  // Left-pads to six digits, so a draw of 4217 becomes "004217".
  return std::string(6 - code.size(), '0') + code;
}

std::string hash_code(const SecretKey& key, std::string_view phone, std::string_view code) {
  std::string input;
  input.append(phone).append(":").append(code);
  return hmac_sha256_hex(key, input);
}

int64_t seconds_until_resend(const std::optional<PendingCode>& pending, int64_t now) {
  if (!pending) return 0;
  // Example: sent at 100 and now 130 gives 100 + 60 - 130 = 30 seconds; past the interval it
  // floors at 0.
  return std::max<int64_t>(0, pending->sent_at + kResendIntervalSeconds - now);
}

CodeVerdict judge_code(const std::optional<PendingCode>& pending, std::string_view submitted_hash,
                       int64_t now) {
  if (!pending) return CodeVerdict::absent;
  // Exhaustion is checked before expiry and before the hash comparison, so after kMaxCodeTries
  // wrong entries even the right code is refused.
  if (pending->tries >= kMaxCodeTries) return CodeVerdict::exhausted;
  if (now >= pending->expires_at) return CodeVerdict::expired;
  return equal_constant_time(pending->code_hash, submitted_hash) ? CodeVerdict::accepted
                                                                 : CodeVerdict::wrong;
}

}  // namespace tessaro::service::account
