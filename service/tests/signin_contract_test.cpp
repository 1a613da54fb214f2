// The sign-in paths over HTTP: captcha, code request, login, with the clock moved by the test.
#include <fstream>
#include <thread>

#include "account/captcha.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// Each test gets its own TestService, so the clock offset, sent codes and counts start fresh.
class SignIn : public ::testing::Test {
 protected:
  Reply request_code(const std::string& phone, const json& validate) {
    return service.post("/api/vip/send_login_sms",
                        json{{"tel", phone}, {"validate_info", validate}});
  }
  // Solves a new captcha for every request, because a captcha result is accepted once only.
  Reply request_code(const std::string& phone) {
    return request_code(phone, service.solved_captcha());
  }
  Reply login(const std::string& phone, const std::string& code) {
    return service.post("/api/vip/login",
                        json{{"tel", phone}, {"code", code}, {"deviceid", "dev-1"}});
  }
  // Changes the first digit so the code keeps its length but never matches. For example, "123456"
  // becomes "223456" and "987654" becomes "087654". The code must not be empty.
  static std::string wrong(const std::string& code) {
    std::string other = code;
    other[0] = code[0] == '9' ? '0' : static_cast<char>(code[0] + 1);
    return other;
  }

  TestService service;
};

// Covers the whole path: a code of six ASCII digits, a login that creates the account, and a token
// that opens user_profile for the same userid and phone.
TEST_F(SignIn, NewNumberGetsAnAccountAndATokenThatOpensProtectedPaths) {
  ASSERT_EQ(request_code("13800000000").http, 200);
  const std::string code = service.codes().last("13800000000").value();
  EXPECT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);

  const Reply reply = login("13800000000", code);
  ASSERT_EQ(reply.http, 200);
  EXPECT_EQ(reply.status(), 200);
  EXPECT_FALSE(reply.message().empty());
  const std::string token = reply.body.value("token", "");
  EXPECT_GE(token.size(), 22u);  // at least 128 bits in URL-safe base64
  EXPECT_TRUE(reply.body["userid"].is_number_integer());

  const Reply profile = service.post("/api/vip/user_profile", json::object(), token);
  EXPECT_EQ(profile.status(), 200);
  EXPECT_EQ(profile.body["UserProfile"]["userid"], reply.body["userid"]);
  EXPECT_EQ(profile.body["UserProfile"]["phone"], "13800000000");
}

TEST_F(SignIn, SecondSignInOfANumberReachesTheSameAccount) {
  const std::string first = service.sign_in("13800000001");
  // Moves past the one-code-per-minute limit so the second code request is accepted.
  service.advance(61s);
  const std::string second = service.sign_in("13800000001");
  EXPECT_NE(first, second);
  EXPECT_EQ(service.user_id_of(first), service.user_id_of(second));
}

TEST_F(SignIn, TheTokenIsStoredOnlyAsAHash) {
  const std::string token = service.sign_in("13800000002");
  // Every file of the folder (SQLite's WAL too) and every row of the database.
  EXPECT_EQ(service.stored_text().find(token), std::string::npos);
}

struct CodeRequestCase {
  const char* name;
  json body;
  int http;
  const char* message_part;
};

TEST_F(SignIn, CodeRequestsAreRefusedWithAnHttpErrorStatus) {
  const json good = service.solved_captcha();
  json forged = good;
  // Keeps the first 60 characters of a real challenge and replaces the rest with 'a' characters,
  // so the length stays the same and the content changes.
  forged["challenge"] = good["challenge"].get<std::string>().substr(0, 60) +
                        std::string(good["challenge"].get<std::string>().substr(60).size(), 'a');
  json unsolved = service.solved_captcha();
  // A solution that does not reach the difficulty.
  for (int n = 0;; ++n) {
    if (!account::meets_difficulty(unsolved["challenge"].get<std::string>(), std::to_string(n),
                                   8)) {
      unsolved["solution"] = std::to_string(n);
      break;
    }
  }
  // Every case uses phone 13800000010, and every case must be refused, so no code may reach that
  // number.
  const CodeRequestCase cases[] = {
      {"missing captcha", json{{"tel", "13800000010"}}, 400, "人机验证"},
      {"null captcha", json{{"tel", "13800000010"}, {"validate_info", nullptr}}, 400, "人机验证"},
      {"captcha not an object", json{{"tel", "13800000010"}, {"validate_info", "x"}}, 403,
       "人机验证"},
      {"forged captcha", json{{"tel", "13800000010"}, {"validate_info", forged}}, 403, "无效"},
      {"unsolved captcha", json{{"tel", "13800000010"}, {"validate_info", unsolved}}, 403,
       "未通过"},
      {"ten digits", json{{"tel", "1380000001"}, {"validate_info", good}}, 400, "手机号"},
      {"twelve digits", json{{"tel", "138000000100"}, {"validate_info", good}}, 400, "手机号"},
      {"letters", json{{"tel", "1380000001a"}, {"validate_info", good}}, 400, "手机号"},
      {"number as number", json{{"tel", 13800000010}, {"validate_info", good}}, 400, "手机号"},
      {"no number", json{{"validate_info", good}}, 400, "手机号"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = service.post("/api/vip/send_login_sms", c.body);
    EXPECT_EQ(reply.http, c.http);
    // The refusal must appear both as the HTTP status and as the envelope's Status.
    EXPECT_EQ(reply.status(), c.http);
    EXPECT_NE(reply.message().find(c.message_part), std::string::npos) << reply.message();
  }
  EXPECT_FALSE(service.codes().last("13800000010").has_value());
}

TEST_F(SignIn, ACaptchaResultIsGoodForOneRequestOnly) {
  const json validate = service.solved_captcha();
  ASSERT_EQ(request_code("13800000020", validate).http, 200);
  // A different phone shows that the captcha result itself is spent, not the number's allowance.
  const Reply again = request_code("13800000021", validate);
  EXPECT_EQ(again.http, 403);
  EXPECT_NE(again.message().find("已使用"), std::string::npos);
  EXPECT_FALSE(service.codes().last("13800000021").has_value());
}

TEST_F(SignIn, AnExpiredCaptchaIsRefused) {
  const json validate = service.solved_captcha();
  // This expects a captcha issued 301 s earlier to be refused as expired.
  service.advance(301s);
  const Reply reply = request_code("13800000030", validate);
  EXPECT_EQ(reply.http, 403);
  EXPECT_NE(reply.message().find("过期"), std::string::npos);
}

// Trace of the count: the first code is sent (1). At 59 s the same number is refused (still 1).
// Another number is sent (2). At 60 s the first number is allowed again (3).
TEST_F(SignIn, OneCodePerNumberPerMinute) {
  ASSERT_EQ(request_code("13800000040").http, 200);
  service.advance(59s);
  const Reply soon = request_code("13800000040");
  EXPECT_EQ(soon.http, 429);
  EXPECT_EQ(soon.status(), 429);
  EXPECT_EQ(service.codes().count(), 1);
  EXPECT_EQ(request_code("13800000041").http, 200) << "another number is not held back";
  service.advance(1s);
  EXPECT_EQ(request_code("13800000040").http, 200);
  EXPECT_EQ(service.codes().count(), 3);
}

// The request for 13800000050 makes sure a live code exists, so the refusals come from the bodies
// and not from a missing code. Text code and text deviceid are required: a number in either field
// gives 400.
TEST_F(SignIn, LoginRefusalsCarryTheStatusInHttpAndEnvelope) {
  ASSERT_EQ(request_code("13800000050").http, 200);
  const std::string code = service.codes().last("13800000050").value();
  struct Case {
    const char* name;
    json body;
    int status;
  } cases[] = {
      {"no code requested", json{{"tel", "13800000051"}, {"code", "123456"}}, 403},
      {"wrong code", json{{"tel", "13800000050"}, {"code", wrong(code)}}, 403},
      {"empty code", json{{"tel", "13800000050"}, {"code", ""}}, 400},
      {"code as number", json{{"tel", "13800000050"}, {"code", 123456}}, 400},
      {"bad number", json{{"tel", "1380000005"}, {"code", code}}, 400},
      {"device not text", json{{"tel", "13800000050"}, {"code", code}, {"deviceid", 5}}, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = service.post("/api/vip/login", c.body);
    EXPECT_EQ(reply.http, c.status);
    EXPECT_EQ(reply.status(), c.status);
    EXPECT_FALSE(reply.message().empty());
    EXPECT_FALSE(reply.body.contains("token"));
  }
  // The single wrong code above must not spend the real one.
  EXPECT_EQ(login("13800000050", code).status(), 200) << "one wrong try leaves the code usable";
}

TEST_F(SignIn, ACodeIsSpentByItsLogin) {
  ASSERT_EQ(request_code("13800000060").http, 200);
  const std::string code = service.codes().last("13800000060").value();
  ASSERT_EQ(login("13800000060", code).status(), 200);
  EXPECT_EQ(login("13800000060", code).status(), 403);
}

TEST_F(SignIn, ACodeExpiresAfterFiveMinutes) {
  ASSERT_EQ(request_code("13800000070").http, 200);
  const std::string code = service.codes().last("13800000070").value();
  // Exactly 300 s later the code is refused, so it is accepted only while less than 300 s old.
  service.advance(300s);
  const Reply reply = login("13800000070", code);
  EXPECT_EQ(reply.http, 403);
  EXPECT_NE(reply.message().find("过期"), std::string::npos);
}

TEST_F(SignIn, FiveWrongTriesLockTheCodeUntilANewOne) {
  ASSERT_EQ(request_code("13800000080").http, 200);
  const std::string code = service.codes().last("13800000080").value();
  // After five wrong tries even the right code is refused with 429, until a new code is requested.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(login("13800000080", wrong(code)).status(), 403);
  const Reply locked = login("13800000080", code);
  EXPECT_EQ(locked.http, 429);
  EXPECT_EQ(locked.status(), 429);

  service.advance(60s);
  ASSERT_EQ(request_code("13800000080").http, 200);
  EXPECT_EQ(login("13800000080", service.codes().last("13800000080").value()).status(), 200);
}

// Eight wrong tries race on one code. Since five is the lock threshold, the right code must still
// be refused, which shows that concurrent tries are all counted.
TEST_F(SignIn, ConcurrentWrongTriesNeverExceedTheLimit) {
  ASSERT_EQ(request_code("13800000090").http, 200);
  const std::string code = service.codes().last("13800000090").value();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] { login("13800000090", wrong(code)); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(login("13800000090", code).status(), 429);
}

}  // namespace
}  // namespace tessaro::service::testing
