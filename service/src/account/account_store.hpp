#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "account/signin_limits.hpp"
#include "account/sms_code.hpp"
#include "storage/database.hpp"

namespace tessaro::service::storage::postgres {
class Database;
}

namespace tessaro::service::account {

struct UserProfile {
  int64_t id = 0;
  std::string phone;
  std::string nickname;
  std::string name;
  std::string email;
  std::string avatar;
};

enum class ProfileField { nickname, email, avatar };

struct CodeRequest {
  std::string phone;
  std::string address;  // the client's, as the front-end reported it
  std::string captcha_nonce;
  int64_t captcha_expires_at = 0;
  std::string code_hash;
};

struct CodeIssue {
  enum class Outcome { issued, captcha_spent, too_soon, limited } outcome = Outcome::issued;
  LimitHit limit = LimitHit::none;  // set when limited
  int64_t wait_seconds = 0;         // set when too_soon or limited
};

struct SignIn {
  std::string phone;
  std::string address;     // the client's, as the front-end reported it
  std::string code_hash;   // the submitted code, hashed like the stored one
  std::string token_hash;  // the new session's token, hashed
  std::string device_id;
};

struct SignInOutcome {
  CodeVerdict verdict = CodeVerdict::absent;  // not judged when limited
  LimitHit limit = LimitHit::none;
  int64_t wait_seconds = 0;  // set when limited
  int64_t user_id = 0;       // set when accepted
  bool new_user = false;     // set when accepted and the number had no account
};

// Accounts, sessions, pending sign-in codes, spent captcha nonces and the sign-in
// limits' counts (SigninLimits, judged by the rules of signin_limits.hpp). Every function is one
// transaction of its own; times are Unix seconds.
class AccountStore {
 public:
  virtual ~AccountStore() = default;

  // Spends the captcha nonce, then judges the limits of a code request (refused: limited, and
  // nothing else is stored), counts the attempt, and, when the number may receive a code now,
  // stores the new code (replacing any earlier one, its tries reset) and counts it.
  virtual CodeIssue issue_code(const CodeRequest& request, int64_t now) = 0;

  // Judges the limits of a login (refused: limited, nothing stored), counts the attempt, then
  // judges the code for the number. Wrong: counts a try of the code and a wrong code of the
  // number. Accepted: spends the code, creates the account when the number has none, and opens
  // a session of kSessionLifetimeSeconds.
  virtual SignInOutcome sign_in(const SignIn& request, int64_t now) = 0;

  // Code requests of all addresses counted in the last hour (the captcha's load).
  virtual int64_t recent_code_requests(int64_t now) = 0;

  // Returns the user of an unexpired session, or nullopt.
  virtual std::optional<int64_t> user_for_token(const std::string& token_hash, int64_t now) = 0;

  // Ends the session; returns false when there was none.
  virtual bool revoke(const std::string& token_hash) = 0;

  // Returns the user's profile; nullopt when the user does not exist.
  virtual std::optional<UserProfile> profile(int64_t user_id) = 0;

  // Sets one profile field of the user; returns false when the user does not exist.
  virtual bool update_profile(int64_t user_id, ProfileField field, const std::string& value) = 0;
};

std::unique_ptr<AccountStore> make_sqlite_account_store(storage::Database& database,
                                                        const SigninLimits& limits = {});
std::unique_ptr<AccountStore> make_postgres_account_store(storage::postgres::Database& database,
                                                          const SigninLimits& limits = {});

}  // namespace tessaro::service::account
