/*
 * Registers the three phone sign-in endpoints. The first issues a captcha challenge whose
 * difficulty follows recent service-wide code requests. The second checks a solved challenge, has
 * the store issue a code, then delivers it. The third trades the number and code for a session
 * token. The captcha and the code-hashing key are built once and shared by the handlers, so each
 * route checks with the same instance. The store does all counting and limiting; the handlers
 * validate input and turn the store's outcomes into replies and log lines.
 */
#include <memory>

#include "account/account_routes.hpp"
#include "account/captcha.hpp"
#include "account/phone.hpp"
#include "account/session_token.hpp"
#include "core/fields.hpp"

namespace tessaro::service::account {
namespace {

constexpr size_t kMaxDeviceIdBytes = 128;

struct CaptchaProof {
  std::string challenge;
  std::string solution;
};

// The captcha result as the page's captcha object hands it over: {challenge, solution}, the
// solution as text or as a number.
std::optional<CaptchaProof> read_proof(const nlohmann::json& value) {
  // Gives no proof for anything but an object, or for an object lacking a string challenge or any
  // solution; the caller reports both as a malformed captcha.
  if (!value.is_object()) return std::nullopt;
  auto challenge = value.find("challenge");
  auto solution = value.find("solution");
  if (challenge == value.end() || !challenge->is_string() || solution == value.end()) {
    return std::nullopt;
  }
  CaptchaProof proof{challenge->get<std::string>(), {}};
  if (solution->is_string()) {
    proof.solution = solution->get<std::string>();
  } else if (solution->is_number_unsigned()) {
    proof.solution = std::to_string(solution->get<uint64_t>());
  } else {
    return std::nullopt;
  }
  return proof;
}

// Only expired and unsolved get their own 403 message; every other verdict, malformed included,
// gets the generic invalid-captcha one.
Reply captcha_refusal(CaptchaVerdict verdict) {
  switch (verdict) {
    case CaptchaVerdict::expired:
      return Reply::fail(403, "人机验证已过期，请重新验证");
    case CaptchaVerdict::unsolved:
      return Reply::fail(403, "人机验证未通过，请重新验证");
    default:
      return Reply::fail(403, "人机验证无效，请重新验证");
  }
}

// Too many wrong entries answers 429 like the rate limits; a missing, expired or wrong code
// answers 403.
Reply code_refusal(CodeVerdict verdict) {
  switch (verdict) {
    case CodeVerdict::absent:
      return Reply::fail(403, "请先获取验证码");
    case CodeVerdict::expired:
      return Reply::fail(403, "验证码已过期，请重新获取");
    case CodeVerdict::exhausted:
      return Reply::fail(429, "验证码错误次数过多，请重新获取");
    default:
      return Reply::fail(403, "验证码错误");
  }
}

// For the log: which limit, never the number or the address.
std::string limit_name(LimitHit hit) {
  switch (hit) {
    case LimitHit::number_locked:
      return "wrong codes of one number";
    case LimitHit::number_daily_cap:
      return "codes of one number per day";
    case LimitHit::address_busy:
      return "requests of one address";
    case LimitHit::service_busy:
      return "requests of all addresses";
    case LimitHit::none:
      break;
  }
  return "none";
}

}  // namespace

void register_signin_routes(Router& router, const ServiceContext& context,
                            std::shared_ptr<AccountStore> store) {
  auto captcha = std::make_shared<Captcha>(context.secrets.derive("captcha_"),
                                           context.config.captcha_difficulty_bits);
  const int code_requests_per_hour = context.config.signin_limits.code_requests_per_hour;
  auto code_key = std::make_shared<SecretKey>(context.secrets.derive("smscode_"));
  // Held by reference into the context, so the context must outlive every handler registered here;
  // the captcha, key and store are kept alive by the lambdas' shared pointers instead.
  CodeSender& sender = context.code_sender;
  Logger& log = context.log;

  // The challenge carries its difficulty (in its text and as `bits`), so the page solves what
  // it was given even when the difficulty changes between two challenges.
  router.post(
      "/api/vip/captcha/challenge", [captcha, store, code_requests_per_hour](const Call& call) {
        // captcha_bits computes the bits from the configured base, the store's count of code
        // requests from all addresses in the last hour and the hourly allowance.
        const int bits =
            captcha_bits(captcha->base_bits(), store->recent_code_requests(call.now_seconds()),
                         code_requests_per_hour);
        const CaptchaChallenge challenge = captcha->issue(call.now_seconds(), bits);
        return Reply::ok({{"challenge", challenge.text},
                          {"bits", challenge.bits},
                          {"expires_at", challenge.expires_at}});
      });

  router.post("/api/vip/send_login_sms", [captcha, code_key, store, &sender,
                                          &log](const Call& call) {
    Fields in(call.body);
    const std::string phone = in.text("tel", "手机号");
    if (!in.ok()) return in.error();
    if (!is_valid_phone(phone)) return Reply::fail(400, "请输入有效的手机号");
    // A missing, null or false validate_info means no captcha was attempted (400); any other value
    // that is not a well-formed proof counts as malformed (403).
    auto validate = call.body.find("validate_info");
    if (validate == call.body.end() || validate->is_null() ||
        (validate->is_boolean() && !validate->get<bool>())) {
      return Reply::fail(400, "请先完成人机验证");
    }
    const auto proof = read_proof(*validate);
    if (!proof) return captcha_refusal(CaptchaVerdict::malformed);
    const CaptchaCheck check =
        captcha->check(proof->challenge, proof->solution, call.now_seconds());
    if (check.verdict != CaptchaVerdict::passed) return captcha_refusal(check.verdict);

    // Only the keyed hash goes to the store; the plain code goes only to the sender.
    const std::string code = generate_code();
    const CodeIssue issue = store->issue_code({phone, call.request.remote_address, check.nonce,
                                               check.expires_at, hash_code(*code_key, phone, code)},
                                              call.now_seconds());
    // The store judges captcha reuse, then the sign-in limits, then the resend interval; only
    // issued falls through, so no message is sent for a refused request.
    switch (issue.outcome) {
      case CodeIssue::Outcome::limited:
        log.warn("code request refused by a sign-in limit: " + limit_name(issue.limit));
        return Reply::fail(429, limit_message(issue.limit, issue.wait_seconds));
      case CodeIssue::Outcome::captcha_spent:
        return Reply::fail(403, "人机验证已使用，请重新验证");
      case CodeIssue::Outcome::too_soon:
        return Reply::fail(429,
                           "发送过于频繁，请" + std::to_string(issue.wait_seconds) + "秒后再试");
      case CodeIssue::Outcome::issued:
        break;
    }
    // Delivery runs after the store has recorded the code, so the code received is the one login
    // will check; a delivery error becomes a 500 with its cause logged.
    try {
      sender.send(phone, code);
    } catch (const std::exception& error) {
      log.error(std::string("code delivery failed: ") + error.what());
      return Reply::fail(500, "验证码发送失败，请稍后重试");
    }
    return Reply::ok({}, "验证码已发送");
  });

  router.post("/api/vip/login", [code_key, store, &log](const Call& call) {
    Fields in(call.body);
    const std::string phone = in.text("tel", "手机号");
    const std::string code = in.text("code", "验证码");
    const std::string device = in.optional_text("deviceid", "设备标识").value_or("");
    if (!in.ok()) return in.error();
    if (!is_valid_phone(phone)) return Reply::fail(400, "请输入有效的手机号");
    if (code.empty()) return Reply::fail(400, "请输入验证码");
    if (device.size() > kMaxDeviceIdBytes) return Reply::fail(400, "设备标识过长");

    // The token is made first so its hash is written in the same store call that accepts the code;
    // the plain token leaves only in the success reply.
    const std::string token = new_session_token();
    const SignInOutcome outcome =
        store->sign_in({phone, call.request.remote_address, hash_code(*code_key, phone, code),
                        session_token_hash(token), device},
                       call.now_seconds());
    // The store stops before judging the code when a limit fires, so the limit is checked before
    // the verdict.
    if (outcome.limit != LimitHit::none) {
      log.warn("login refused by a sign-in limit: " + limit_name(outcome.limit));
      return Reply::fail(429, limit_message(outcome.limit, outcome.wait_seconds));
    }
    if (outcome.verdict != CodeVerdict::accepted) return code_refusal(outcome.verdict);
    if (outcome.new_user) log.info("new account " + std::to_string(outcome.user_id));
    return Reply::ok({{"token", token}, {"userid", outcome.user_id}}, "登录成功");
  });
}

}  // namespace tessaro::service::account
