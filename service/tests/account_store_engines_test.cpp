// The account store on each storage engine: the same calls give the same answers on SQLite and
// on PostgreSQL, so the sign-in paths behave alike whichever one the service runs on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/account_migrations.hpp"
#include "account/account_store.hpp"
#include "account/session_token.hpp"
#include "account/sms_code.hpp"
#include "engine_fixtures.hpp"
#include "postgres_test_database.hpp"
#include "records/item_ids.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::testing {
namespace {

using account::AccountStore;
using account::CodeIssue;
using account::CodeVerdict;
using account::LimitHit;

// Both engines get the same joined list of migrations, so any difference in answers comes from the
// store and not from the schema.
std::vector<storage::Migration> account_schema() {
  return joined_migrations({account::account_migrations(), records::item_id_migrations()});
}

// One engine's database with the account store on it.
struct Engine {
  // Members are destroyed in reverse order of declaration: the store goes first, then the
  // database, and the folder last, so nothing still uses the SQLite file when its folder is
  // removed.
  std::shared_ptr<void> folder;  // removed last
  // A shared_ptr<void> made from a shared_ptr of either Database keeps that type's own deleter, so
  // one field holds both engines.
  std::shared_ptr<void> database;
  std::unique_ptr<AccountStore> store;
};

using EngineMaker = std::function<Engine(const SigninLimits&)>;

Engine sqlite_engine(const SigninLimits& limits) {
  const ScratchFolder folder = scratch_folder("tessaro-account-engine");
  std::shared_ptr<storage::Database> database = storage::Database::open(folder.path / "tessaro.db");
  database->migrate(account_schema());
  return {folder.keep, database, account::make_sqlite_account_store(*database, limits)};
}

// Each call migrates the database at the address fresh_postgres_database returns; nothing lives on
// disk, so the folder slot stays null.
Engine postgres_engine(const SigninLimits& limits) {
  std::shared_ptr<storage::postgres::Database> database =
      storage::postgres::Database::connect(fresh_postgres_database());
  database->migrate(account_schema());
  return {nullptr, database, account::make_postgres_account_store(*database, limits)};
}

// A fixed clock makes every expected wait an exact number.
constexpr int64_t kNow = 1'800'000'000;

account::CodeRequest code_request(const std::string& phone, const std::string& nonce,
                                  const std::string& code_hash,
                                  const std::string& address = "10.0.0.1") {
  return {phone, address, nonce, kNow + 600, code_hash};
}

account::SignIn sign_in(const std::string& phone, const std::string& code_hash,
                        const std::string& token_hash) {
  return {phone, "10.0.0.1", code_hash, token_hash, "device-1"};
}

class AccountStoreEngines : public ::testing::TestWithParam<EngineMaker> {
 protected:
  // Each test builds its own engine through the parameter, with default SigninLimits unless it
  // passes others.
  Engine make(const SigninLimits& limits = {}) { return GetParam()(limits); }
};

TEST_P(AccountStoreEngines, CodeSignsInOnceAndMakesTheAccountOnce) {
  Engine engine = make();
  AccountStore& store = *engine.store;
  ASSERT_EQ(store.issue_code(code_request("13800000001", "n1", "hash-a"), kNow).outcome,
            CodeIssue::Outcome::issued);

  const auto first = store.sign_in(sign_in("13800000001", "hash-a", "token-1"), kNow + 5);
  EXPECT_EQ(first.verdict, CodeVerdict::accepted);
  EXPECT_TRUE(first.new_user);
  ASSERT_GT(first.user_id, 0);
  // The code is spent by its use.
  EXPECT_EQ(store.sign_in(sign_in("13800000001", "hash-a", "token-2"), kNow + 6).verdict,
            CodeVerdict::absent);

  // This issue at kNow + 70 is accepted for the same number, while the next test is refused at
  // kNow + 20, so the resend wait ends somewhere in between.
  ASSERT_EQ(store.issue_code(code_request("13800000001", "n2", "hash-b"), kNow + 70).outcome,
            CodeIssue::Outcome::issued);
  const auto again = store.sign_in(sign_in("13800000001", "hash-b", "token-3"), kNow + 71);
  EXPECT_EQ(again.verdict, CodeVerdict::accepted);
  EXPECT_FALSE(again.new_user);
  EXPECT_EQ(again.user_id, first.user_id);

  const auto profile = store.profile(first.user_id);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->phone, "13800000001");
  // The expected name ends in the last four digits of the phone number, and the nickname starts
  // empty.
  EXPECT_EQ(profile->name, "用户0001");
  EXPECT_EQ(profile->nickname, "");
}

TEST_P(AccountStoreEngines, RefusesSpentCaptchaAndEarlyResend) {
  Engine engine = make();
  AccountStore& store = *engine.store;
  ASSERT_EQ(store.issue_code(code_request("13800000002", "nonce", "h"), kNow).outcome,
            CodeIssue::Outcome::issued);
  // The nonce was taken by the first request, so another number cannot reuse it.
  EXPECT_EQ(store.issue_code(code_request("13800000003", "nonce", "h"), kNow + 1).outcome,
            CodeIssue::Outcome::captcha_spent);
  const CodeIssue early = store.issue_code(code_request("13800000002", "other", "h"), kNow + 20);
  EXPECT_EQ(early.outcome, CodeIssue::Outcome::too_soon);
  // 20 seconds have passed since the first issue, so the wait is the resend interval less 20.
  EXPECT_EQ(early.wait_seconds, account::kResendIntervalSeconds - 20);
  // Two of the three requests count at kNow + 30 and none by kNow + 3700, so the counting window
  // ends somewhere between those two ages.
  EXPECT_EQ(store.recent_code_requests(kNow + 30), 2);
  EXPECT_EQ(store.recent_code_requests(kNow + 3700), 0);
}

TEST_P(AccountStoreEngines, WrongCodesLockTheNumberUntilTheOldestIsADayOld) {
  SigninLimits limits;
  limits.wrong_codes_per_number_per_day = 2;
  Engine engine = make(limits);
  AccountStore& store = *engine.store;
  ASSERT_EQ(store.issue_code(code_request("13800000004", "n1", "right"), kNow).outcome,
            CodeIssue::Outcome::issued);
  EXPECT_EQ(store.sign_in(sign_in("13800000004", "wrong", "t"), kNow + 1).verdict,
            CodeVerdict::wrong);
  EXPECT_EQ(store.sign_in(sign_in("13800000004", "wrong", "t"), kNow + 2).verdict,
            CodeVerdict::wrong);
  const auto locked = store.sign_in(sign_in("13800000004", "right", "t"), kNow + 3);
  EXPECT_EQ(locked.limit, LimitHit::number_locked);
  // The oldest wrong code came at kNow + 1 and the lock lasts a day from it, so at kNow + 3 the
  // wait is kDaySeconds + 1 - 3, that is kDaySeconds - 2.
  EXPECT_EQ(locked.wait_seconds, account::kDaySeconds - 2);
  // While the number is locked, a new code is refused as well.
  EXPECT_EQ(store.issue_code(code_request("13800000004", "n2", "x"), kNow + 100).outcome,
            CodeIssue::Outcome::limited);
}

TEST_P(AccountStoreEngines, SessionsExpireAndRevoke) {
  Engine engine = make();
  AccountStore& store = *engine.store;
  store.issue_code(code_request("13800000005", "n1", "h"), kNow);
  const auto signed_in = store.sign_in(sign_in("13800000005", "h", "token"), kNow);
  ASSERT_EQ(signed_in.verdict, CodeVerdict::accepted);

  EXPECT_EQ(store.user_for_token("token", kNow + 10), signed_in.user_id);
  // At exactly kNow plus the lifetime the session no longer answers, so the lifetime's end is
  // excluded.
  EXPECT_EQ(store.user_for_token("token", kNow + account::kSessionLifetimeSeconds), std::nullopt);
  EXPECT_EQ(store.user_for_token("other", kNow + 10), std::nullopt);
  EXPECT_TRUE(store.revoke("token"));
  // A second revoke of the same token finds nothing and returns false.
  EXPECT_FALSE(store.revoke("token"));
  EXPECT_EQ(store.user_for_token("token", kNow + 10), std::nullopt);
}

TEST_P(AccountStoreEngines, ProfileFieldsKeepTheirTextAsGiven) {
  Engine engine = make();
  AccountStore& store = *engine.store;
  store.issue_code(code_request("13800000006", "n1", "h"), kNow);
  const int64_t user = store.sign_in(sign_in("13800000006", "h", "t"), kNow).user_id;
  // Quotes and statement separators are data: parameters never become part of a statement.
  const std::string nickname = "小明'); DROP TABLE users; --";
  EXPECT_TRUE(store.update_profile(user, account::ProfileField::nickname, nickname));
  EXPECT_TRUE(store.update_profile(user, account::ProfileField::email, "a@b.cn"));
  // An unknown user is neither updated nor found.
  EXPECT_FALSE(store.update_profile(user + 1000, account::ProfileField::email, "x@y.cn"));
  const auto profile = store.profile(user);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->nickname, nickname);
  EXPECT_EQ(profile->email, "a@b.cn");
  EXPECT_EQ(store.profile(user + 1000), std::nullopt);
}

// Every test above runs once on each engine, and EngineName names each run.
INSTANTIATE_TEST_SUITE_P(Engines, AccountStoreEngines,
                         ::testing::Values(EngineMaker(sqlite_engine),
                                           EngineMaker(postgres_engine)),
                         EngineName());

}  // namespace
}  // namespace tessaro::service::testing
