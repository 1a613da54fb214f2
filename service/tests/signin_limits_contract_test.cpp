// The sign-in limits over HTTP: wrong codes per number across resends, codes per number per
// day, requests per client address and of all addresses on both paths, a captcha that gets
// harder under load, and counts shared by every process on one data folder.
#include <cstdio>

#include "account/captcha.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// A second loopback address; the service sees it as another client machine.
constexpr const char* kSecondClient = "127.0.0.2";

class SigninLimitsTest : public ::testing::Test {
 protected:
  // Limits go through options_with because the member service is built from a single expression in
  // the initializer list.
  explicit SigninLimitsTest(SigninLimits limits = {}) : service(options_with(limits)) {}

  static TestService::Options options_with(const SigninLimits& limits) {
    TestService::Options options;
    options.signin_limits = limits;
    return options;
  }

  Reply request_code(const std::string& phone, const std::string& from = {}) {
    const json body{{"tel", phone}, {"validate_info", service.solved_captcha(from)}};
    return from.empty() ? service.post("/api/vip/send_login_sms", body)
                        : service.post_from(from, "/api/vip/send_login_sms", body);
  }
  Reply login(const std::string& phone, const std::string& code, const std::string& from = {}) {
    const json body{{"tel", phone}, {"code", code}, {"deviceid", "dev-1"}};
    return from.empty() ? service.post("/api/vip/login", body)
                        : service.post_from(from, "/api/vip/login", body);
  }
  // Empty when no code was sent to the phone.
  std::string code_of(const std::string& phone) { return service.codes().last(phone).value_or(""); }
  // Changes the last digit, for example "123456" to "123457" and "123459" to "123450", so the code
  // is wrong but still six digits.
  static std::string wrong(const std::string& code) {
    std::string other = code;
    other[5] = code[5] == '9' ? '0' : static_cast<char>(code[5] + 1);
    return other;
  }
  // Every limit refusal must carry 429 in both places, the given fragment, a retry-later fragment,
  // and no token.
  static void expect_limited(const Reply& reply, const char* message_part) {
    EXPECT_EQ(reply.http, 429) << reply.text;
    EXPECT_EQ(reply.status(), 429);
    EXPECT_NE(reply.message().find(message_part), std::string::npos) << reply.message();
    EXPECT_NE(reply.message().find("后再试"), std::string::npos) << reply.message();
    EXPECT_FALSE(reply.body.contains("token"));
  }

  TestService service;
};

// Two rounds of five wrong tries make ten wrong codes for one number, and the number is then
// locked.
TEST_F(SigninLimitsTest, WrongCodesCountAcrossResendsAndLockTheNumberForADay) {
  const std::string phone = "13900000001";
  int judged_wrong = 0;
  // Each code takes five wrong tries; a new code does not start the day's count again.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(request_code(phone).http, 200);
    const std::string code = code_of(phone);
    for (int i = 0; i < 5; ++i) {
      const Reply reply = login(phone, wrong(code));
      ASSERT_EQ(reply.status(), 403) << reply.text;
      ++judged_wrong;
    }
    service.advance(61s);
  }
  std::printf("[ figure ] wrong codes one number may try per day: %d\n", judged_wrong);

  // A locked number gets no more codes: they could not be used.
  expect_limited(request_code(phone), "已暂停登录");
  // The refused request sent nothing, so only the two rounds' codes were sent.
  EXPECT_EQ(service.codes().count(), 2);

  // The oldest wrong code was entered about two minutes ago: the lock lasts the rest of its day.
  service.advance(24h - 3min);
  expect_limited(request_code(phone), "已暂停登录");
  service.advance(2min);
  ASSERT_EQ(request_code(phone).http, 200);
  EXPECT_EQ(login(phone, code_of(phone)).status(), 200);
  EXPECT_EQ(request_code("13900000002").http, 200) << "other numbers were never held back";
}

TEST_F(SigninLimitsTest, ALockedNumberRefusesEvenTheRightCode) {
  const std::string phone = "13900000003";
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(request_code(phone).http, 200);
    // Five wrong tries on the first code and four on the second: nine judged so far.
    for (int i = 0; i < (round == 0 ? 5 : 4); ++i) login(phone, wrong(code_of(phone)));
    if (round == 0) service.advance(61s);
  }
  const std::string code = code_of(phone);
  ASSERT_EQ(login(phone, wrong(code)).status(), 403) << "the tenth wrong code is still judged";
  expect_limited(login(phone, code), "已暂停登录");
}

// Codes are sent at 0, 61, ..., 549 s, so the eleventh request at 610 s is refused. Advancing 24 h
// − 610 s brings the clock to exactly 24 h after the first code, when that code no longer counts.
TEST_F(SigninLimitsTest, TenCodesPerNumberPerDay) {
  const std::string phone = "13900000004";
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(request_code(phone).http, 200) << "code " << i + 1;
    service.advance(61s);
  }
  const Reply capped = request_code(phone);
  expect_limited(capped, "今日获取验证码的次数已达上限");
  EXPECT_NE(capped.message().find("小时"), std::string::npos) << capped.message();
  EXPECT_EQ(login(phone, code_of(phone)).status(), 200) << "the last code still signs in";
  service.advance(24h - 10 * 61s);
  EXPECT_EQ(request_code(phone).http, 200);
}

// Under the default limits, this test expects 20 code requests and 60 logins per address per hour.
// Phones 13900000110 to 13900000129 are the 20 that are allowed. The logins use a number that
// never asked for a code, so each one is judged 403 until the address limit applies.
TEST_F(SigninLimitsTest, EachClientAddressHasItsOwnHourlyAllowance) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(request_code("139000001" + std::to_string(10 + i)).http, 200) << i;
  }
  expect_limited(request_code("13900000199"), "当前网络的登录请求过于频繁");
  EXPECT_EQ(request_code("13900000199", kSecondClient).http, 200)
      << "another address is not held back";

  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(login("13900000299", "000000").http, 403) << i;
  }
  expect_limited(login("13900000299", "000000"), "当前网络的登录请求过于频繁");
  // The second address's allowance is separate, so its login with a real code still succeeds.
  EXPECT_EQ(login("13900000199", code_of("13900000199"), kSecondClient).status(), 200);

  service.advance(1h);
  EXPECT_EQ(request_code("13900000198").http, 200);
  EXPECT_EQ(login("13900000299", "000000").http, 403) << "judged again, no longer limited";
}

class SigninLimitsOfAllAddresses : public SigninLimitsTest {
 protected:
  // Three per address and five across all addresses, for each path.
  SigninLimitsOfAllAddresses()
      : SigninLimitsTest(SigninLimits{.code_requests_per_address_per_hour = 3,
                                      .logins_per_address_per_hour = 3,
                                      .code_requests_per_hour = 5,
                                      .logins_per_hour = 5}) {}
};

TEST_F(SigninLimitsOfAllAddresses, BothPathsStopWhenAllAddressesTogetherReachTheLimit) {
  struct Case {
    const char* path;
    std::function<Reply(int, const std::string&)> attempt;
    int allowed_http;
  };
  const Case cases[] = {
      {"send_login_sms",
       [&](int i, const std::string& from) {
         return request_code("139000003" + std::to_string(10 + i), from);
       },
       200},
      {"login", [&](int, const std::string& from) { return login("13900000399", "1", from); }, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    int n = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.attempt(n++, {}).http, c.allowed_http);
    expect_limited(c.attempt(n++, {}), "当前网络");
    for (int i = 0; i < 2; ++i) EXPECT_EQ(c.attempt(n++, kSecondClient).http, c.allowed_http);
    expect_limited(c.attempt(n++, kSecondClient), "服务繁忙");
    expect_limited(c.attempt(n++, "127.0.0.3"), "服务繁忙");
  }
  // An hour later the all-address allowance applies again, even to an address that was refused.
  service.advance(1h);
  EXPECT_EQ(request_code("13900000398", "127.0.0.3").http, 200);
}

class SigninCaptchaUnderLoad : public SigninLimitsTest {
 protected:
  // With per-address code requests set to 0, this fixture still lets 19 requests from one address
  // through, so the difficulty follows only the all-address total of 20.
  SigninCaptchaUnderLoad()
      : SigninLimitsTest(
            SigninLimits{.code_requests_per_address_per_hour = 0, .code_requests_per_hour = 20}) {}

  // Returns -1 when the reply has no bits. It also checks that the announced bits appear between
  // dots inside the challenge text.
  int issued_bits() {
    const Reply issued = service.post("/api/vip/captcha/challenge", json::object());
    const std::string text = issued.body.value("challenge", "");
    const int bits = issued.body.value("bits", -1);
    // The page reads `bits`; the service checks the one signed into the challenge.
    EXPECT_NE(text.find("." + std::to_string(bits) + "."), std::string::npos) << text;
    return bits;
  }
};

TEST_F(SigninCaptchaUnderLoad, TheChallengeGetsHarderAsCodeRequestsNearTheLimit) {
  struct Step {
    int requests_before;  // code requests of the last hour
    int bits;
  };
  // The fixture's base difficulty is 8 bits; the limit of all addresses here is 20 an hour.
  const Step steps[] = {{0, 8}, {1, 8}, {2, 10}, {5, 12}, {10, 14}, {19, 14}};
  int done = 0;
  for (const Step& step : steps) {
    while (done < step.requests_before) {
      ASSERT_EQ(request_code("139000004" + std::to_string(10 + done)).http, 200);
      ++done;
    }
    EXPECT_EQ(issued_bits(), step.bits) << "after " << done << " code requests";
  }
  // The solution found at the current difficulty must also meet 14 bits.
  const json hard = service.solved_captcha();
  EXPECT_TRUE(account::meets_difficulty(hard["challenge"].get<std::string>(),
                                        hard["solution"].get<std::string>(), 14));
  service.advance(1h);
  EXPECT_EQ(issued_bits(), 8) << "the load of an hour ago no longer counts";
}

// Ten wrong codes over two rounds lock the number. A second Service is then opened on the same
// folder or database and called directly, without HTTP, to show that the lock is read from
// storage.
TEST_F(SigninLimitsTest, ASecondProcessOnTheSameFolderSeesTheSameCounts) {
  const std::string phone = "13900000501";
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(request_code(phone).http, 200);
    for (int i = 0; i < 5; ++i) login(phone, wrong(code_of(phone)));
    service.advance(61s);
  }
  Config config;
  config.data_dir = service.data_dir();
  config.database = service.database();
  config.log_to_stderr = false;
  config.code_sender = std::make_shared<CapturingSender>();
  auto other = Service::open(config);
  Request request;
  request.method = "POST";
  request.path = "/api/vip/login";
  request.body = json{{"tel", phone}, {"code", code_of(phone)}}.dump();
  // A fresh address means no per-address count applies, so only the number's lock can explain the
  // 429.
  request.remote_address = "127.0.0.9";
  const Response answer = other->handle(request);
  EXPECT_EQ(answer.status, 429) << answer.body;
  EXPECT_NE(answer.body.find("已暂停登录"), std::string::npos) << answer.body;
}

}  // namespace
}  // namespace tessaro::service::testing
