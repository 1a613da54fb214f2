/*
 * Turns SigninLimits into ordered rule tables for code requests and logins, and works out the
 * captcha difficulty under load. It also turns a limit hit and a wait into the Chinese refusal
 * text. The store judges the rules in the order given here and writes the events.
 */
#include "account/signin_limits.hpp"

#include <algorithm>

namespace tessaro::service::account {

std::vector<LimitRule> code_request_rules(const SigninLimits& limits, std::string_view phone,
                                          std::string_view address) {
  const std::string number(phone);
  // The wrong-code lock is judged first, so a locked number is refused before any address or
  // service count. The empty subject of kCodeFromAll makes one counter that all addresses share.
  // Only the address and all-address scopes count the attempt itself; code_sent is written when a
  // code actually goes out.
  return {
      {scope::kWrongCode, number, kDaySeconds, limits.wrong_codes_per_number_per_day,
       LimitHit::number_locked, false},
      {scope::kCodeFromAddress, std::string(address), kHourSeconds,
       limits.code_requests_per_address_per_hour, LimitHit::address_busy, true},
      {scope::kCodeFromAll, "", kHourSeconds, limits.code_requests_per_hour, LimitHit::service_busy,
       true},
      {scope::kCodeSent, number, kDaySeconds, limits.codes_per_number_per_day,
       LimitHit::number_daily_cap, false},
  };
}

std::vector<LimitRule> login_rules(const SigninLimits& limits, std::string_view phone,
                                   std::string_view address) {
  return {
      {scope::kWrongCode, std::string(phone), kDaySeconds, limits.wrong_codes_per_number_per_day,
       LimitHit::number_locked, false},
      {scope::kLoginFromAddress, std::string(address), kHourSeconds,
       limits.logins_per_address_per_hour, LimitHit::address_busy, true},
      {scope::kLoginFromAll, "", kHourSeconds, limits.logins_per_hour, LimitHit::service_busy,
       true},
  };
}

// For example, base 16 with 300 of 1000 requests gives a load of 0.3, which adds 4 bits for 20. A
// limit of 0 or less means no limit, so the base bits are kept.
int captcha_bits(int base_bits, int64_t code_requests_last_hour, int code_requests_per_hour) {
  if (code_requests_per_hour <= 0) return base_bits;
  const double load = static_cast<double>(code_requests_last_hour) / code_requests_per_hour;
  const int extra = load >= 0.5 ? 6 : load >= 0.25 ? 4 : load >= 0.1 ? 2 : 0;
  return std::clamp(base_bits + extra, 0, 64);
}

std::string wait_text(int64_t seconds) {
  // A wait of zero or less is shown as "1秒". Minutes are rounded up: 61 s becomes "2分钟", and 3900
  // s (65 minutes) becomes "1小时5分钟".
  seconds = std::max<int64_t>(seconds, 1);
  if (seconds < 60) return std::to_string(seconds) + "秒";
  const int64_t minutes = (seconds + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + "分钟";
  const std::string hours = std::to_string(minutes / 60) + "小时";
  return minutes % 60 == 0 ? hours : hours + std::to_string(minutes % 60) + "分钟";
}

std::string limit_message(LimitHit hit, int64_t wait_seconds) {
  const std::string wait = "，请" + wait_text(wait_seconds) + "后再试";
  switch (hit) {
    case LimitHit::number_locked:
      return "验证码错误次数过多，该手机号已暂停登录" + wait;
    case LimitHit::number_daily_cap:
      return "该手机号今日获取验证码的次数已达上限" + wait;
    case LimitHit::address_busy:
      return "当前网络的登录请求过于频繁" + wait;
    case LimitHit::service_busy:
      return "登录请求过多，服务繁忙" + wait;
    // LimitHit::none has no refusal, so the function returns an empty string.
    case LimitHit::none:
      break;
  }
  return {};
}

}  // namespace tessaro::service::account
