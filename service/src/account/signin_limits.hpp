#pragma once

// The sign-in limits as a table of counted windows, apart from storage so they can be read and
// tested alone. The store counts the events; these rules say which counts stop what.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tessaro/service/core.hpp"

namespace tessaro::service::account {

inline constexpr int64_t kHourSeconds = 60 * 60;
inline constexpr int64_t kDaySeconds = 24 * kHourSeconds;

// What stopped an attempt.
enum class LimitHit { none, number_locked, number_daily_cap, address_busy, service_busy };

// Event kinds as stored (signin_events.scope).
namespace scope {
inline constexpr const char* kCodeFromAddress = "code_address";
inline constexpr const char* kCodeFromAll = "code_all";
inline constexpr const char* kCodeSent = "code_sent";  // per number, when a code goes out
inline constexpr const char* kLoginFromAddress = "login_address";
inline constexpr const char* kLoginFromAll = "login_all";
inline constexpr const char* kWrongCode = "wrong_code";  // per number, when a code is wrong
}  // namespace scope

// At most `max` events of `scope` for `subject` within the last `seconds`; a max of 0 or less
// means no limit. `counts_attempt`: every attempt that passes all rules is one event of it
// (the other scopes are written by what the attempt leads to).
struct LimitRule {
  const char* scope;
  std::string subject;
  int64_t seconds;
  int max;
  LimitHit hit;
  bool counts_attempt;
};

// The rules of a code request and of a login, in the order they are judged.
std::vector<LimitRule> code_request_rules(const SigninLimits& limits, std::string_view phone,
                                          std::string_view address);
std::vector<LimitRule> login_rules(const SigninLimits& limits, std::string_view phone,
                                   std::string_view address);

// The captcha's difficulty: the configured bits, raised as code requests of the last hour near
// the hourly limit of all addresses (each extra bit doubles the expected work).
int captcha_bits(int base_bits, int64_t code_requests_last_hour, int code_requests_per_hour);

// "45秒", "3分钟", "2小时5分钟": a wait, rounded up.
std::string wait_text(int64_t seconds);

// The Chinese refusal of a limit.
std::string limit_message(LimitHit hit, int64_t wait_seconds);

}  // namespace tessaro::service::account
