// Pure pieces: captcha check, code rules, token hashing, field reading, origins, profile rules,
// and the storage layer's migrations and transactions.
#include <gtest/gtest.h>

#include <set>

#include "account/captcha.hpp"
#include "account/profile_rules.hpp"
#include "account/session_token.hpp"
#include "account/sms_code.hpp"
#include "core/fields.hpp"
#include "http/cors.hpp"
#include "service_fixture.hpp"
#include "storage/database.hpp"

namespace tessaro::service {
namespace {

using account::Captcha;
using account::CaptchaVerdict;

// Builds a key with every byte set to `fill`, so two different fills give two different keys.
SecretKey key_of(unsigned char fill) {
  SecretKey key;
  key.fill(fill);
  return key;
}

// Returns the first decimal nonce that meets `bits`; the loop only ends when one is found.
std::string solve(const std::string& challenge, int bits) {
  for (int n = 0;; ++n) {
    if (account::meets_difficulty(challenge, std::to_string(n), bits)) return std::to_string(n);
  }
}

TEST(CaptchaCheck, VerdictsForSolvedForgedExpiredAndMalformedResults) {
  const Captcha captcha(key_of(1), 6);
  // Issued at 1000; the cases below show the challenge is valid until just before 1300, a
  // 300-second window: at 1299 it passes, at 1300 it has expired.
  const auto issued = captcha.issue(1000);
  const std::string solution = solve(issued.text, 6);
  std::string unsolved;
  // Finds the first nonce that fails the 6-bit difficulty, giving a well-formed but wrong
  // solution.
  for (int n = 0; unsolved.empty(); ++n) {
    if (!account::meets_difficulty(issued.text, std::to_string(n), 6)) unsolved = std::to_string(n);
  }
  std::string easier = issued.text;  // claims 0 bits but keeps the old signature
  easier.replace(easier.find(".6."), 3, ".0.");
  // Same difficulty but a different key, so the signature on `issued.text` does not verify.
  const Captcha other_key(key_of(2), 6);

  struct Case {
    const char* name;
    const Captcha& checker;
    std::string challenge;
    std::string solution;
    int64_t now;
    CaptchaVerdict verdict;
  } cases[] = {
      {"solved", captcha, issued.text, solution, 1000, CaptchaVerdict::passed},
      {"just before expiry", captcha, issued.text, solution, 1299, CaptchaVerdict::passed},
      {"at expiry", captcha, issued.text, solution, 1300, CaptchaVerdict::expired},
      {"not solved", captcha, issued.text, unsolved, 1000, CaptchaVerdict::unsolved},
      {"difficulty lowered", captcha, easier, solution, 1000, CaptchaVerdict::forged},
      {"other key", other_key, issued.text, solution, 1000, CaptchaVerdict::forged},
      {"empty", captcha, "", solution, 1000, CaptchaVerdict::malformed},
      {"solution not digits", captcha, issued.text, "12a", 1000, CaptchaVerdict::malformed},
      {"solution empty", captcha, issued.text, "", 1000, CaptchaVerdict::malformed},
      {"extra part", captcha, issued.text + ".x", solution, 1000, CaptchaVerdict::malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = c.checker.check(c.challenge, c.solution, c.now);
    EXPECT_EQ(check.verdict, c.verdict);
    // Only a passed check carries a 32-character nonce and the expiry time of 1300.
    if (c.verdict == CaptchaVerdict::passed) {
      EXPECT_EQ(check.nonce.size(), 32u);
      EXPECT_EQ(check.expires_at, 1300);
    }
  }
  // Two issues at the same instant must still differ.
  EXPECT_NE(captcha.issue(1000).text, captcha.issue(1000).text) << "each challenge is unique";
}

TEST(CodeRules, CodesAreSixDigitsAndJudgedByExpiryTriesAndValue) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string code = account::generate_code();
    ASSERT_EQ(code.size(), 6u);
    ASSERT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    seen.insert(code);
  }
  // 200 draws of six digits come from a million possible codes, so more than ten repeats would
  // point to a poor generator.
  EXPECT_GT(seen.size(), 190u);

  const auto key = key_of(3);
  const std::string right = account::hash_code(key, "13800000000", "123456");
  EXPECT_NE(right, account::hash_code(key, "13800000001", "123456")) << "bound to the number";
  // The pending code was sent at 1000, expires at 1300 and has had 0 tries.
  const account::PendingCode pending{right, 1000, 1300, 0};
  using account::CodeVerdict;
  EXPECT_EQ(account::judge_code(std::nullopt, right, 1000), CodeVerdict::absent);
  EXPECT_EQ(account::judge_code(pending, right, 1299), CodeVerdict::accepted);
  EXPECT_EQ(account::judge_code(pending, right, 1300), CodeVerdict::expired);
  EXPECT_EQ(account::judge_code(pending, account::hash_code(key, "13800000000", "123457"), 1000),
            CodeVerdict::wrong);
  // Four tries still allow a correct code; the fifth try is refused even when the code is right.
  auto tired = pending;
  tired.tries = 4;
  EXPECT_EQ(account::judge_code(tired, right, 1000), CodeVerdict::accepted);
  tired.tries = 5;
  EXPECT_EQ(account::judge_code(tired, right, 1000), CodeVerdict::exhausted);

  // A resend is possible 60 seconds after the send at 1000: at 1059 one second remains, and at
  // 1060 none.
  EXPECT_EQ(account::seconds_until_resend(std::nullopt, 1000), 0);
  EXPECT_EQ(account::seconds_until_resend(pending, 1059), 1);
  EXPECT_EQ(account::seconds_until_resend(pending, 1060), 0);
}

TEST(SessionTokens, TokensAreLongRandomAndHashedDeterministically) {
  const std::string a = account::new_session_token();
  const std::string b = account::new_session_token();
  EXPECT_NE(a, b);
  // 43 base64url characters carry 258 bits, enough for 256.
  EXPECT_GE(a.size(), 43u);  // 256 bits
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(account::session_token_hash(a), account::session_token_hash(a));
  EXPECT_NE(account::session_token_hash(a), account::session_token_hash(b));
  // The hash must not contain the token itself.
  EXPECT_EQ(account::session_token_hash(a).find(a), std::string::npos);
}

TEST(FieldsReading, RequiredOptionalAndMistypedMembers) {
  const nlohmann::json body{{"name", "x"}, {"count", 3}, {"flag", true}, {"wrong", 1.5}};
  Fields in(body);
  EXPECT_EQ(in.text("name", "名称"), "x");
  EXPECT_EQ(in.integer("count", "数量"), 3);
  EXPECT_EQ(in.optional_flag("flag", "标记"), true);
  EXPECT_EQ(in.optional_text("absent", "无"), std::nullopt);
  EXPECT_TRUE(in.ok());
  // A member of the wrong type yields nullopt and puts the reader into an error that names the
  // member, with status 400.
  EXPECT_EQ(in.optional_integer("wrong", "错误"), std::nullopt);
  EXPECT_FALSE(in.ok());
  EXPECT_EQ(in.error().status, 400);
  EXPECT_NE(in.error().message.find("wrong"), std::string::npos);

  Fields missing(body);
  missing.text("title", "标题");
  // A later problem does not overwrite the first one.
  missing.text("name", "名称");  // the first problem is kept
  EXPECT_NE(missing.error().message.find("title"), std::string::npos);
}

// Only the private scheme's exact origin, loopback hosts with valid ports, and the listed origins
// are allowed. Lookalike suffixes, "null", empty and `file` origins are refused.
TEST(Origins, LoopbackPagesAndListedOriginsOnly) {
  const std::vector<std::string> listed{"https://app.example.com"};
  const std::pair<const char*, bool> cases[] = {
      {"tessaro://app", true},
      {"tessaro://app.evil", false},
      {"http://localhost:5173", true},
      {"http://127.0.0.1", true},
      {"https://[::1]:8443", true},
      {"https://app.example.com", true},
      {"https://app.example.com.evil", false},
      {"http://localhost.evil.com", false},
      {"http://127.0.0.1:80x", false},
      {"null", false},
      {"", false},
      {"file://", false},
  };
  for (const auto& [origin, allowed] : cases) {
    EXPECT_EQ(http::is_allowed_origin(origin, listed), allowed) << origin;
  }
}

TEST(ProfileRules, NicknameEmailAndAvatarShapes) {
  EXPECT_FALSE(account::nickname_problem("小明"));
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "字";
  // Fifty of these characters take 150 bytes in UTF-8 but still pass, while a fifty-first
  // character fails.
  EXPECT_FALSE(account::nickname_problem(fifty)) << "counted in characters, not bytes";
  EXPECT_TRUE(account::nickname_problem(fifty + "字"));
  EXPECT_TRUE(account::nickname_problem(std::string(51, 'x')));
  EXPECT_TRUE(account::nickname_problem("a\nb"));
  EXPECT_FALSE(account::email_problem("first.last+tag@mail.example.cn"));
  EXPECT_TRUE(account::email_problem("@example.com"));
  EXPECT_TRUE(account::email_problem("a@@example.com"));
  EXPECT_TRUE(account::email_problem("a@example."));
  EXPECT_FALSE(account::avatar_problem("data:image/jpeg;base64,/9j/4AAQ"));
  EXPECT_TRUE(account::avatar_problem("data:image/jpeg;base64,<script>"));
  EXPECT_TRUE(account::avatar_problem("/9j/4AAQ=A"));
}

TEST(Storage, MigrationsRunOnceInOrderAndFailedWorkIsRolledBack) {
  const auto dir = testing::make_temp_dir("tessaro-db");
  const std::vector<storage::Migration> first{
      {"t-1", "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL);"},
  };
  auto extended = first;
  extended.push_back({"t-2", "ALTER TABLE items ADD COLUMN note TEXT NOT NULL DEFAULT '';"});
  {
    auto db = storage::Database::open(dir / "test.db", 2);
    // `migrate` returns the names it applied: the first run applies t-1, a second run applies
    // nothing, and the extended list adds only t-2.
    EXPECT_EQ(db->migrate(first), std::vector<std::string>{"t-1"});
    EXPECT_TRUE(db->migrate(first).empty());
    EXPECT_EQ(db->migrate(extended), std::vector<std::string>{"t-2"});

    db->write(
        [](storage::Transaction& tx) { tx.exec("INSERT INTO items (name) VALUES (?)", "a"); });
    // The "b" insert succeeds but the NULL insert fails, so the write rolls back as a whole and
    // only "a" remains.
    EXPECT_THROW(db->write([](storage::Transaction& tx) {
      tx.exec("INSERT INTO items (name) VALUES (?)", "b");
      tx.exec("INSERT INTO items (name) VALUES (?)", nullptr);  // NOT NULL: the whole call fails
    }),
                 storage::StorageError);
    const auto count = db->read([](storage::Transaction& tx) {
      // Naming `note` makes SQLite reject the statement if t-2's column were missing.
      auto row = tx.prepare("SELECT count(*), max(note) FROM items");
      row.step();
      return row.integer(0);
    });
    EXPECT_EQ(count, 1);
  }
  // Reopening with the default arguments must remember both applied migrations.
  auto reopened = storage::Database::open(dir / "test.db");
  EXPECT_TRUE(reopened->migrate(extended).empty()) << "applied migrations are remembered";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::service
