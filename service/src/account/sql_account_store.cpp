// The account store, written once for both engines: the statements are the SQL that SQLite and
// PostgreSQL both speak, and each engine's transaction runs them with the same calls.
#include <algorithm>
#include <string>

#include "account/account_store.hpp"
#include "account/profile_rules.hpp"
#include "account/session_token.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::account {
namespace {

// Result of judge_limits: the first rule that refused and how long until it allows one more
// attempt; none means every rule passed.
struct Judged {
  LimitHit hit = LimitHit::none;
  int64_t wait_seconds = 0;
};

// The Database type picks the engine. Each method runs inside one m_db.write or m_db.read. The
// transaction's exec returns the affected row count, and query returns rows read by (row, column).
template <typename Database>
class SqlAccountStore final : public AccountStore {
 public:
  SqlAccountStore(Database& database, const SigninLimits& limits)
      : m_db(database), m_limits(limits) {}

  CodeIssue issue_code(const CodeRequest& request, int64_t now) override {
    return m_db.write([&](auto& tx) {
      // Expired nonces are purged first, so the spent-captcha table holds only challenges that
      // could still be presented.
      tx.exec("DELETE FROM captcha_spent WHERE expires_at <= $1", now);
      // The conflict on nonce makes this insert the single-use check: zero rows inserted means
      // this solved challenge was already used, in this process or another.
      const int64_t spent = tx.exec(
          "INSERT INTO captcha_spent (nonce, expires_at) VALUES ($1, $2) "
          "ON CONFLICT (nonce) DO NOTHING",
          request.captcha_nonce, request.captcha_expires_at);
      if (spent == 0) return CodeIssue{CodeIssue::Outcome::captcha_spent};
      // Events older than a day are dropped on each code request, so a limit window longer than
      // kDaySeconds would see only the last day of events.
      tx.exec("DELETE FROM signin_events WHERE at <= $1", now - kDaySeconds);
      const Judged judged =
          judge_limits(tx, code_request_rules(m_limits, request.phone, request.address), now);
      if (judged.hit != LimitHit::none) {
        return CodeIssue{CodeIssue::Outcome::limited, judged.hit, judged.wait_seconds};
      }
      // The resend interval is checked after the limits, so a too_soon refusal comes after
      // judge_limits has already recorded this attempt in the transaction.
      const int64_t wait = seconds_until_resend(load_code(tx, request.phone), now);
      if (wait > 0) return CodeIssue{CodeIssue::Outcome::too_soon, LimitHit::none, wait};
      // These run only once every check has passed; the upsert replaces the number's previous code
      // and resets its wrong-entry count to 0.
      count_event(tx, scope::kCodeSent, request.phone, now);
      tx.exec(
          "INSERT INTO sms_codes (phone, code_hash, sent_at, expires_at, tries) "
          "VALUES ($1, $2, $3, $4, 0) ON CONFLICT (phone) DO UPDATE SET "
          "code_hash = excluded.code_hash, sent_at = excluded.sent_at, "
          "expires_at = excluded.expires_at, tries = 0",
          request.phone, request.code_hash, now, now + kCodeLifetimeSeconds);
      return CodeIssue{CodeIssue::Outcome::issued};
    });
  }

  // Counts kCodeFromAll events stored with an empty subject over the last hour; the challenge
  // route feeds this into the captcha difficulty.
  int64_t recent_code_requests(int64_t now) override {
    return m_db.read(
        [&](auto& tx) { return count_since(tx, scope::kCodeFromAll, "", now - kHourSeconds); });
  }

  SignInOutcome sign_in(const SignIn& request, int64_t now) override {
    return m_db.write([&](auto& tx) {
      SignInOutcome outcome;
      const Judged judged =
          judge_limits(tx, login_rules(m_limits, request.phone, request.address), now);
      if (judged.hit != LimitHit::none) {
        outcome.limit = judged.hit;
        outcome.wait_seconds = judged.wait_seconds;
        return outcome;
      }
      // Codes are judged only after the limits pass. A wrong code raises the stored tries, which
      // judge_code compares with kMaxCodeTries, and records a kWrongCode event for the limit
      // rules.
      outcome.verdict = judge_code(load_code(tx, request.phone), request.code_hash, now);
      if (outcome.verdict == CodeVerdict::wrong) {
        tx.exec("UPDATE sms_codes SET tries = tries + 1 WHERE phone = $1", request.phone);
        count_event(tx, scope::kWrongCode, request.phone, now);
      }
      if (outcome.verdict != CodeVerdict::accepted) return outcome;

      // Deleting the row spends the code, so the same code cannot sign in twice.
      tx.exec("DELETE FROM sms_codes WHERE phone = $1", request.phone);
      const auto existing = tx.query("SELECT id FROM users WHERE phone = $1", request.phone);
      if (!existing.empty()) {
        outcome.user_id = existing.integer(0, 0);
      } else {
        // RETURNING yields the new id in the same statement; the account starts with default_name
        // of the number.
        outcome.user_id = tx.query(
                                "INSERT INTO users (phone, name, created_at) VALUES ($1, $2, $3) "
                                "RETURNING id",
                                request.phone, default_name(request.phone), now)
                              .integer(0, 0);
        outcome.new_user = true;
      }
      // Expired sessions are purged on each sign-in; user_for_token also filters by expiry, so
      // rows left between purges are not accepted.
      tx.exec("DELETE FROM sessions WHERE expires_at <= $1", now);
      // Only the token's hash is stored; the session lasts kSessionLifetimeSeconds from now.
      tx.exec(
          "INSERT INTO sessions (token_hash, user_id, device_id, created_at, expires_at) "
          "VALUES ($1, $2, $3, $4, $5)",
          request.token_hash, outcome.user_id, request.device_id, now,
          now + kSessionLifetimeSeconds);
      return outcome;
    });
  }

  std::optional<int64_t> user_for_token(const std::string& token_hash, int64_t now) override {
    return m_db.read([&](auto& tx) -> std::optional<int64_t> {
      const auto rows =
          tx.query("SELECT user_id FROM sessions WHERE token_hash = $1 AND expires_at > $2",
                   token_hash, now);
      if (rows.empty()) return std::nullopt;
      return rows.integer(0, 0);
    });
  }

  bool revoke(const std::string& token_hash) override {
    return m_db.write([&](auto& tx) {
      return tx.exec("DELETE FROM sessions WHERE token_hash = $1", token_hash) > 0;
    });
  }

  std::optional<UserProfile> profile(int64_t user_id) override {
    return m_db.read([&](auto& tx) -> std::optional<UserProfile> {
      const auto rows = tx.query(
          "SELECT id, phone, nickname, name, email, avatar FROM users WHERE id = $1", user_id);
      if (rows.empty()) return std::nullopt;
      return UserProfile{rows.integer(0, 0), rows.text(0, 1), rows.text(0, 2),
                         rows.text(0, 3),    rows.text(0, 4), rows.text(0, 5)};
    });
  }

  bool update_profile(int64_t user_id, ProfileField field, const std::string& value) override {
    // Column names come from this switch only, never from a request.
    const char* sql = nullptr;
    switch (field) {
      case ProfileField::nickname:
        sql = "UPDATE users SET nickname = $1 WHERE id = $2";
        break;
      case ProfileField::email:
        sql = "UPDATE users SET email = $1 WHERE id = $2";
        break;
      case ProfileField::avatar:
        sql = "UPDATE users SET avatar = $1 WHERE id = $2";
        break;
    }
    return m_db.write([&](auto& tx) { return tx.exec(sql, value, user_id) > 0; });
  }

 private:
  template <typename Transaction>
  static std::optional<PendingCode> load_code(Transaction& tx, const std::string& phone) {
    const auto rows = tx.query(
        "SELECT code_hash, sent_at, expires_at, tries FROM sms_codes WHERE phone = $1", phone);
    if (rows.empty()) return std::nullopt;
    return PendingCode{rows.text(0, 0), rows.integer(0, 1), rows.integer(0, 2),
                       static_cast<int>(rows.integer(0, 3))};
  }

  template <typename Transaction>
  static int64_t count_since(Transaction& tx, const char* scope, const std::string& subject,
                             int64_t since) {
    return tx
        .query("SELECT count(*) FROM signin_events WHERE scope = $1 AND subject = $2 AND at > $3",
               scope, subject, since)
        .integer(0, 0);
  }

  template <typename Transaction>
  static void count_event(Transaction& tx, const char* scope, const std::string& subject,
                          int64_t now) {
    tx.exec("INSERT INTO signin_events (scope, subject, at) VALUES ($1, $2, $3)", scope, subject,
            now);
  }

  // Judges the rules in order; when all pass, counts the attempt under the rules that count one.
  // A full window opens again when enough of its events have aged out of it. Every process
  // counts in the same table, and the write transaction (serializable on PostgreSQL) makes two
  // processes judging at once see each other's attempts.
  template <typename Transaction>
  static Judged judge_limits(Transaction& tx, const std::vector<LimitRule>& rules, int64_t now) {
    // A rule whose max is 0 or less is switched off: it neither refuses nor counts.
    for (const LimitRule& rule : rules) {
      if (rule.max <= 0) continue;
      const int64_t since = now - rule.seconds;
      const int64_t count = count_since(tx, rule.scope, rule.subject, since);
      if (count < rule.max) continue;
      // With count events in the window, the event at offset count - max, oldest first, is the one
      // whose leaving brings the count below max. For max 5 and count 7 that is the third oldest,
      // at time t. The wait is t + seconds - now, at least 1.
      const auto freeing = tx.query(
          "SELECT at FROM signin_events WHERE scope = $1 AND subject = $2 AND at > $3 "
          "ORDER BY at LIMIT 1 OFFSET $4",
          rule.scope, rule.subject, since, count - rule.max);
      // If that event is not found, at becomes now and the wait is the full window.
      const int64_t at = freeing.empty() ? now : freeing.integer(0, 0);
      return {rule.hit, std::max<int64_t>(1, at + rule.seconds - now)};
    }
    // Counting happens only after every rule has passed, so a refused attempt adds to no window.
    for (const LimitRule& rule : rules) {
      if (rule.counts_attempt && rule.max > 0) count_event(tx, rule.scope, rule.subject, now);
    }
    return {};
  }

  Database& m_db;
  SigninLimits m_limits;
};

}  // namespace

std::unique_ptr<AccountStore> make_sqlite_account_store(storage::Database& database,
                                                        const SigninLimits& limits) {
  return std::make_unique<SqlAccountStore<storage::Database>>(database, limits);
}

std::unique_ptr<AccountStore> make_postgres_account_store(storage::postgres::Database& database,
                                                          const SigninLimits& limits) {
  return std::make_unique<SqlAccountStore<storage::postgres::Database>>(database, limits);
}

}  // namespace tessaro::service::account
