/*
 * Implements the account store on SQLite alone, keeping single-use captcha nonces, windowed limits
 * counted in signin_events, hashed one-time codes and sessions keyed by token hash. Every public
 * method runs its statements in one m_db.write or m_db.read transaction. The free helpers take
 * that transaction, so their reads and inserts share it. Within issue_code and sign_in, the order
 * of steps decides which refusal a caller sees and what has been recorded by then.
 */
#include <algorithm>
#include <string>

#include "account/account_store.hpp"
#include "account/profile_rules.hpp"
#include "account/session_token.hpp"

namespace tessaro::service::account {
namespace {

using storage::Transaction;

// No row means no pending code, which judge_code reports as absent and seconds_until_resend as
// sendable now.
std::optional<PendingCode> load_code(Transaction& tx, const std::string& phone) {
  auto row =
      tx.prepare("SELECT code_hash, sent_at, expires_at, tries FROM sms_codes WHERE phone = ?");
  if (!row.bind_all(phone).step()) return std::nullopt;
  return PendingCode{row.text(0), row.integer(1), row.integer(2), static_cast<int>(row.integer(3))};
}

struct Judged {
  LimitHit hit = LimitHit::none;
  int64_t wait_seconds = 0;
};

// count(*) without grouping always yields one row, so the step result is not checked.
int64_t count_since(Transaction& tx, const char* scope, const std::string& subject, int64_t since) {
  auto row =
      tx.prepare("SELECT count(*) FROM signin_events WHERE scope = ? AND subject = ? AND at > ?");
  row.bind_all(scope, subject, since).step();
  return row.integer(0);
}

void count_event(Transaction& tx, const char* scope, const std::string& subject, int64_t now) {
  tx.exec("INSERT INTO signin_events (scope, subject, at) VALUES (?, ?, ?)", scope, subject, now);
}

// Judges the rules in order; when all pass, counts the attempt under the rules that count one.
// A full window opens again when enough of its events have aged out of it.
Judged judge_limits(Transaction& tx, const std::vector<LimitRule>& rules, int64_t now) {
  for (const LimitRule& rule : rules) {
    if (rule.max <= 0) continue;
    const int64_t since = now - rule.seconds;
    const int64_t count = count_since(tx, rule.scope, rule.subject, since);
    if (count < rule.max) continue;
    // The event at offset count - max in time order is the one whose leaving drops the count below
    // max. Example: max 3, window 600, count 4 gives offset 1; if the second-oldest event is at
    // 1000, the wait is 1000 + 600 - now.
    auto freeing = tx.prepare(
        "SELECT at FROM signin_events WHERE scope = ? AND subject = ? AND at > ? "
        "ORDER BY at LIMIT 1 OFFSET ?");
    // If no row is stepped, at falls back to now and the wait is the whole window.
    const int64_t at = freeing.bind_all(rule.scope, rule.subject, since, count - rule.max).step()
                           ? freeing.integer(0)
                           : now;
    return {rule.hit, std::max<int64_t>(1, at + rule.seconds - now)};
  }
  // Attempts are recorded only when no rule refused, and only under rules marked counts_attempt.
  for (const LimitRule& rule : rules) {
    if (rule.counts_attempt && rule.max > 0) count_event(tx, rule.scope, rule.subject, now);
  }
  return {};
}

class SqliteAccountStore final : public AccountStore {
 public:
  SqliteAccountStore(storage::Database& database, const SigninLimits& limits)
      : m_db(database), m_limits(limits) {}

  CodeIssue issue_code(const CodeRequest& request, int64_t now) override {
    return m_db.write([&](Transaction& tx) {
      tx.exec("DELETE FROM captcha_spent WHERE expires_at <= ?", now);
      // INSERT OR IGNORE leaves changes() at 0 when the nonce is already present, which marks a
      // reused captcha.
      tx.exec("INSERT OR IGNORE INTO captcha_spent (nonce, expires_at) VALUES (?, ?)",
              request.captcha_nonce, request.captcha_expires_at);
      if (tx.changes() == 0) return CodeIssue{CodeIssue::Outcome::captcha_spent};
      // Pruning to one day keeps signin_events small; a window longer than kDaySeconds would see
      // only the last day.
      tx.exec("DELETE FROM signin_events WHERE at <= ?", now - kDaySeconds);
      const Judged judged =
          judge_limits(tx, code_request_rules(m_limits, request.phone, request.address), now);
      if (judged.hit != LimitHit::none) {
        return CodeIssue{CodeIssue::Outcome::limited, judged.hit, judged.wait_seconds};
      }
      // The resend interval is judged after the limits, so a too_soon refusal follows judge_limits
      // recording the attempt.
      const int64_t wait = seconds_until_resend(load_code(tx, request.phone), now);
      if (wait > 0) return CodeIssue{CodeIssue::Outcome::too_soon, LimitHit::none, wait};
      count_event(tx, scope::kCodeSent, request.phone, now);
      // A new code replaces the number's previous one, with a fresh lifetime and tries back at 0.
      tx.exec(
          "INSERT INTO sms_codes (phone, code_hash, sent_at, expires_at, tries) "
          "VALUES (?, ?, ?, ?, 0) ON CONFLICT(phone) DO UPDATE SET "
          "code_hash = excluded.code_hash, sent_at = excluded.sent_at, "
          "expires_at = excluded.expires_at, tries = 0",
          request.phone, request.code_hash, now, now + kCodeLifetimeSeconds);
      return CodeIssue{CodeIssue::Outcome::issued};
    });
  }

  int64_t recent_code_requests(int64_t now) override {
    return m_db.read([&](Transaction& tx) {
      // The service-wide count of kCodeFromAll events, stored with an empty subject, over the last
      // hour.
      return count_since(tx, scope::kCodeFromAll, "", now - kHourSeconds);
    });
  }

  SignInOutcome sign_in(const SignIn& request, int64_t now) override {
    return m_db.write([&](Transaction& tx) {
      SignInOutcome outcome;
      const Judged judged =
          judge_limits(tx, login_rules(m_limits, request.phone, request.address), now);
      if (judged.hit != LimitHit::none) {
        outcome.limit = judged.hit;
        outcome.wait_seconds = judged.wait_seconds;
        return outcome;
      }
      // A wrong entry raises tries toward kMaxCodeTries and adds a kWrongCode event; expired,
      // exhausted and absent codes change nothing.
      outcome.verdict = judge_code(load_code(tx, request.phone), request.code_hash, now);
      if (outcome.verdict == CodeVerdict::wrong) {
        tx.exec("UPDATE sms_codes SET tries = tries + 1 WHERE phone = ?", request.phone);
        count_event(tx, scope::kWrongCode, request.phone, now);
      }
      if (outcome.verdict != CodeVerdict::accepted) return outcome;

      // Removing the row makes an accepted code single-use.
      tx.exec("DELETE FROM sms_codes WHERE phone = ?", request.phone);
      auto existing = tx.prepare("SELECT id FROM users WHERE phone = ?");
      if (existing.bind_all(request.phone).step()) {
        outcome.user_id = existing.integer(0);
      } else {
        tx.exec("INSERT INTO users (phone, name, created_at) VALUES (?, ?, ?)", request.phone,
                default_name(request.phone), now);
        // The insert and this call share the transaction, so last_insert_id is the rowid of the
        // user just inserted.
        outcome.user_id = tx.last_insert_id();
        outcome.new_user = true;
      }
      tx.exec("DELETE FROM sessions WHERE expires_at <= ?", now);
      tx.exec(
          "INSERT INTO sessions (token_hash, user_id, device_id, created_at, expires_at) "
          "VALUES (?, ?, ?, ?, ?)",
          request.token_hash, outcome.user_id, request.device_id, now,
          now + kSessionLifetimeSeconds);
      return outcome;
    });
  }

  std::optional<int64_t> user_for_token(const std::string& token_hash, int64_t now) override {
    return m_db.read([&](Transaction& tx) -> std::optional<int64_t> {
      // Expired sessions count as missing even before a sign-in purges them.
      auto row = tx.prepare("SELECT user_id FROM sessions WHERE token_hash = ? AND expires_at > ?");
      if (!row.bind_all(token_hash, now).step()) return std::nullopt;
      return row.integer(0);
    });
  }

  bool revoke(const std::string& token_hash) override {
    return m_db.write([&](Transaction& tx) {
      tx.exec("DELETE FROM sessions WHERE token_hash = ?", token_hash);
      // True only when a row with that hash existed and was removed.
      return tx.changes() > 0;
    });
  }

  std::optional<UserProfile> profile(int64_t user_id) override {
    return m_db.read([&](Transaction& tx) -> std::optional<UserProfile> {
      auto row =
          tx.prepare("SELECT id, phone, nickname, name, email, avatar FROM users WHERE id = ?");
      if (!row.bind_all(user_id).step()) return std::nullopt;
      return UserProfile{row.integer(0), row.text(1), row.text(2),
                         row.text(3),    row.text(4), row.text(5)};
    });
  }

  bool update_profile(int64_t user_id, ProfileField field, const std::string& value) override {
    // Column names come from this switch only, never from a request.
    const char* sql = nullptr;
    switch (field) {
      case ProfileField::nickname:
        sql = "UPDATE users SET nickname = ? WHERE id = ?";
        break;
      case ProfileField::email:
        sql = "UPDATE users SET email = ? WHERE id = ?";
        break;
      case ProfileField::avatar:
        sql = "UPDATE users SET avatar = ? WHERE id = ?";
        break;
    }
    return m_db.write([&](Transaction& tx) {
      tx.exec(sql, value, user_id);
      return tx.changes() > 0;
    });
  }

 private:
  storage::Database& m_db;
  SigninLimits m_limits;
};

}  // namespace

std::unique_ptr<AccountStore> make_sqlite_account_store(storage::Database& database,
                                                        const SigninLimits& limits) {
  return std::make_unique<SqliteAccountStore>(database, limits);
}

}  // namespace tessaro::service::account
