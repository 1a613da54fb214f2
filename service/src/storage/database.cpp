#include "storage/database.hpp"

#include <sqlite3.h>

#include <algorithm>

namespace tessaro::service::storage {

struct Connection {
  sqlite3* handle = nullptr;
  // Statements are prepared once per connection and reused: most calls run the same few.
  std::unordered_map<std::string, sqlite3_stmt*> statements;

  ~Connection() {
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    if (handle != nullptr) sqlite3_close(handle);
  }
};

namespace {

constexpr int kBusyTimeoutMs = 10000;

[[noreturn]] void fail(sqlite3* handle, std::string_view what) {
  throw StorageError(std::string(what) + ": " +
                     (handle != nullptr ? sqlite3_errmsg(handle) : "out of memory"));
}

void exec_plain(Connection& connection, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(connection.handle, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    throw StorageError(std::string("sqlite: ") + text);
  }
}

}  // namespace

Statement::Statement(Connection& connection, sqlite3_stmt* statement)
    : m_connection(&connection), m_statement(statement) {}

Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection), m_statement(other.m_statement) {
  other.m_statement = nullptr;
}

Statement::~Statement() {
  if (m_statement != nullptr) {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
  }
}

Statement& Statement::bind(int index, int64_t value) {
  if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK)
    fail(m_connection->handle, "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK)
    fail(m_connection->handle, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail(m_connection->handle, "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) fail(m_connection->handle, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(m_connection->handle, "step");
}

void Statement::run() {
  while (step()) {
  }
}

int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const {
  return sqlite3_column_double(m_statement, column);
}

std::string Statement::text(int column) const {
  const auto* bytes = sqlite3_column_text(m_statement, column);
  if (bytes == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(bytes),
                     static_cast<size_t>(sqlite3_column_bytes(m_statement, column)));
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Statement Transaction::prepare(std::string_view sql) {
  std::string key(sql);
  auto found = m_connection.statements.find(key);
  if (found == m_connection.statements.end()) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_connection.handle, key.data(), static_cast<int>(key.size()),
                           SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      fail(m_connection.handle, "prepare");
    }
    found = m_connection.statements.emplace(std::move(key), statement).first;
  }
  return Statement(m_connection, found->second);
}

void Transaction::exec_script(const std::string& sql) {
  exec_plain(m_connection, sql.c_str());
}

int64_t Transaction::last_insert_id() const {
  return sqlite3_last_insert_rowid(m_connection.handle);
}

int Transaction::changes() const {
  return sqlite3_changes(m_connection.handle);
}

Database::Database(std::filesystem::path file, size_t max_connections)
    : m_file(std::move(file)), m_max_connections(max_connections == 0 ? 1 : max_connections) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::filesystem::path& file,
                                         size_t max_connections) {
  std::unique_ptr<Database> database(new Database(file, max_connections));
  auto first = database->connect();
  // WAL lets readers run beside the one writer; it is a property of the file, set once.
  exec_plain(*first, "PRAGMA journal_mode=WAL");
  database->m_idle.push_back(first.get());
  database->m_all.push_back(std::move(first));
  return database;
}

std::unique_ptr<Connection> Database::connect() {
  auto connection = std::make_unique<Connection>();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(m_file.c_str(), &connection->handle, flags, nullptr) != SQLITE_OK) {
    fail(connection->handle, "cannot open database " + m_file.string());
  }
  sqlite3_busy_timeout(connection->handle, kBusyTimeoutMs);
  exec_plain(*connection, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
  return connection;
}

Connection* Database::acquire() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (!m_idle.empty()) {
      Connection* connection = m_idle.back();
      m_idle.pop_back();
      return connection;
    }
    if (m_all.size() < m_max_connections) {
      m_all.push_back(nullptr);  // reserve the slot before opening outside the lock
      lock.unlock();
      std::unique_ptr<Connection> connection;
      try {
        connection = connect();
      } catch (...) {
        lock.lock();
        m_all.erase(std::find(m_all.begin(), m_all.end(), nullptr));
        throw;
      }
      Connection* raw = connection.get();
      lock.lock();
      *std::find(m_all.begin(), m_all.end(), nullptr) = std::move(connection);
      return raw;
    }
    m_available.wait(lock);
  }
}

void Database::release(Connection* connection) {
  {
    std::lock_guard lock(m_mutex);
    m_idle.push_back(connection);
  }
  m_available.notify_one();
}

void Database::begin(Connection& connection, bool writing) {
  exec_plain(connection, writing ? "BEGIN IMMEDIATE" : "BEGIN");
}

void Database::commit(Connection& connection) {
  exec_plain(connection, "COMMIT");
}

void Database::rollback(Connection& connection) noexcept {
  if (!sqlite3_get_autocommit(connection.handle)) {
    sqlite3_exec(connection.handle, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

std::vector<std::string> Database::migrate(const std::vector<Migration>& migrations) {
  write([](Transaction& tx) {
    tx.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " id TEXT PRIMARY KEY, applied_at INTEGER NOT NULL)");
  });
  std::vector<std::string> applied;
  for (const Migration& migration : migrations) {
    // Checked and applied in one transaction, so two processes on one folder apply it once.
    const bool ran = write([&](Transaction& tx) {
      if (tx.prepare("SELECT 1 FROM schema_migrations WHERE id = ?")
              .bind_all(migration.id)
              .step()) {
        return false;
      }
      tx.exec_script(migration.sql);
      tx.exec("INSERT INTO schema_migrations (id, applied_at) VALUES (?, strftime('%s','now'))",
              migration.id);
      return true;
    });
    if (ran) applied.push_back(migration.id);
  }
  return applied;
}

}  // namespace tessaro::service::storage
