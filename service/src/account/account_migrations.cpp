#include "account/account_migrations.hpp"

namespace tessaro::service::account {

std::vector<storage::Migration> account_migrations() {
  return {
      {"account-1-users-sessions-codes", R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  phone TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL DEFAULT '',
  name TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  device_id TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE TABLE sms_codes (
  phone TEXT PRIMARY KEY,
  code_hash TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  tries INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE captcha_spent (
  nonce TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX captcha_spent_by_expiry ON captcha_spent(expires_at);
)sql"},
      // Sign-in attempts within the limits' windows (a day at most), one row each: the counts
      // are shared by every process on the folder, and only allowed attempts are written, so
      // the table stays as small as the limits.
      {"account-2-signin-events", R"sql(
CREATE TABLE signin_events (
  scope TEXT NOT NULL,
  subject TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX signin_events_by_subject ON signin_events(scope, subject, at);
CREATE INDEX signin_events_by_time ON signin_events(at);
)sql"},
  };
}

}  // namespace tessaro::service::account
