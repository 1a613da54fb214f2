#include "storage/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tessaro::service::storage {

struct Connection {
  sqlite3* handle = nullptr;
  // Statements are prepared once per connection and reused: most calls run the same few.
  std::unordered_map<std::string, sqlite3_stmt*> statements;
  // Set by a failure that may stick to this connection; the pool then closes it.
  bool discard = false;

  ~Connection() {
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    if (handle != nullptr) sqlite3_close(handle);
  }
};

namespace {

constexpr int kBusyTimeoutMs = 10000;

// Failures of the file rather than of the statement: the connection that met one is closed,
// since SQLite keeps a read-only open or a broken file handle for the connection's lifetime.
bool sticks_to_connection(int primary) {
  switch (primary) {
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FULL:
      return true;
    default:
      return false;
  }
}

bool means_not_writable(int primary) {
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

[[noreturn]] void fail_with(Connection* connection, int code, std::string text) {
  const int primary = code & 0xff;
  if (connection != nullptr && sticks_to_connection(primary)) connection->discard = true;
  if (means_not_writable(primary)) throw NotWritable(std::move(text));
  throw StorageError(std::move(text));
}

[[noreturn]] void fail(Connection& connection, std::string_view what) {
  sqlite3* handle = connection.handle;
  if (handle == nullptr) throw StorageError(std::string(what) + ": out of memory");
  fail_with(&connection, sqlite3_extended_errcode(handle),
            std::string(what) + ": " + sqlite3_errmsg(handle));
}

void exec_plain(Connection& connection, const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(connection.handle, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    fail_with(&connection, sqlite3_extended_errcode(connection.handle), "sqlite: " + text);
  }
}

bool opened_read_only(const Connection& connection) {
  return sqlite3_db_readonly(connection.handle, "main") == 1;
}

// The database holds every user's data: owner only. SQLite gives its -wal and -shm files the
// mode of the database file, so creating that one 0600 covers all three; files left by an
// older build are narrowed too. Failures are left to the open that follows.
void keep_private(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string path = file.string() + suffix;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
      ::chmod(path.c_str(), info.st_mode & 0700);
    }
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
  if (sqlite3_bind_int64(m_statement, index, value) != SQLITE_OK) fail(*m_connection, "bind");
  return *this;
}

Statement& Statement::bind(int index, double value) {
  if (sqlite3_bind_double(m_statement, index, value) != SQLITE_OK) fail(*m_connection, "bind");
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (sqlite3_bind_text64(m_statement, index, value.data(), value.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    fail(*m_connection, "bind");
  }
  return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(m_statement, index) != SQLITE_OK) fail(*m_connection, "bind");
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(*m_connection, "step");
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
      fail(m_connection, "prepare");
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
  keep_private(file);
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
    fail(*connection, "cannot open database " + m_file.string());
  }
  sqlite3_busy_timeout(connection->handle, kBusyTimeoutMs);
  exec_plain(*connection, "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL;");
  return connection;
}

Connection* Database::acquire(bool writing) {
  std::unique_lock lock(m_mutex);
  for (;;) {
    if (!m_idle.empty()) {
      Connection* connection = m_idle.back();
      m_idle.pop_back();
      // Opened while the file could not be written: it would refuse every write from now on.
      if (writing && opened_read_only(*connection)) {
        drop(connection);
        continue;
      }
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
        m_available.notify_one();
        throw;
      }
      lock.lock();
      if (writing && opened_read_only(*connection)) {
        m_all.erase(std::find(m_all.begin(), m_all.end(), nullptr));
        m_available.notify_one();
        throw NotWritable("database " + m_file.string() + " can only be opened read-only");
      }
      Connection* raw = connection.get();
      *std::find(m_all.begin(), m_all.end(), nullptr) = std::move(connection);
      return raw;
    }
    m_available.wait(lock);
  }
}

void Database::drop(Connection* connection) {
  m_all.erase(std::find_if(m_all.begin(), m_all.end(),
                           [connection](const auto& owned) { return owned.get() == connection; }));
}

void Database::release(Connection* connection) {
  {
    std::lock_guard lock(m_mutex);
    if (connection->discard) {
      drop(connection);
    } else {
      m_idle.push_back(connection);
    }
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
