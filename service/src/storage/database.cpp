#include "storage/database.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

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

// PostgreSQL's `$N` as SQLite's `?N`: SQLite reads `$1` as a named parameter numbered by where
// it first appears, which differs from N as soon as a statement names them out of order.
// Quoted text and identifiers are left as they are.
std::string numbered_parameters(const std::string& sql) {
  std::string out;
  out.reserve(sql.size());
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      out += '?';
      continue;
    }
    out += c;
  }
  return out;
}

// A column read as a number whatever SQLite holds in it, as PostgreSQL's rows read their text.
template <typename Number>
Number as_number(const ColumnValue& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return static_cast<Number>(*number);
  if (const auto* number = std::get_if<double>(&value)) return static_cast<Number>(*number);
  Number number{};
  if (const auto* text = std::get_if<std::string>(&value)) {
    std::from_chars(text->data(), text->data() + text->size(), number);
  }
  return number;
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

int Statement::columns() const {
  return sqlite3_column_count(m_statement);
}

ColumnValue Statement::value(int column) const {
  switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
      return nullptr;
    case SQLITE_INTEGER:
      return integer(column);
    case SQLITE_FLOAT:
      return real(column);
    default:
      return text(column);
  }
}

Rows::Rows(Statement& statement) {
  while (statement.step()) {
    std::vector<ColumnValue>& row = m_rows.emplace_back();
    const int columns = statement.columns();
    row.reserve(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) row.push_back(statement.value(column));
  }
}

bool Rows::is_null(int row, int column) const {
  return std::holds_alternative<std::nullptr_t>(m_rows.at(row).at(column));
}

std::string Rows::text(int row, int column) const {
  const ColumnValue& value = m_rows.at(row).at(column);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
  if (const auto* number = std::get_if<double>(&value)) return std::to_string(*number);
  return {};
}

int64_t Rows::integer(int row, int column) const {
  return as_number<int64_t>(m_rows.at(row).at(column));
}

double Rows::real(int row, int column) const {
  return as_number<double>(m_rows.at(row).at(column));
}

Statement Transaction::prepare(std::string_view sql) {
  std::string key(sql);
  auto found = m_connection.statements.find(key);
  if (found == m_connection.statements.end()) {
    const std::string text = numbered_parameters(key);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_connection.handle, text.data(), static_cast<int>(text.size()),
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
    : m_file(std::move(file)),
      m_pool(
          max_connections, [this] { return connect(); },
          [](const Connection& connection) { return !connection.discard; }) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::filesystem::path& file,
                                         size_t max_connections) {
  keep_private(file);
  std::unique_ptr<Database> database(new Database(file, max_connections));
  auto first = database->connect();
  // WAL lets readers run beside the one writer; it is a property of the file, set once.
  exec_plain(*first, "PRAGMA journal_mode=WAL");
  database->m_pool.adopt(std::move(first));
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
  return m_pool.acquire([&](Connection& connection, bool fresh) {
    // Opened while the file could not be written: it would refuse every write from now on.
    if (!writing || !opened_read_only(connection)) return true;
    if (fresh) throw NotWritable("database " + m_file.string() + " can only be opened read-only");
    return false;
  });
}

void Database::release(Connection* connection) {
  m_pool.release(connection);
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
