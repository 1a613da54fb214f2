#include "storage/postgres_database.hpp"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <unordered_map>

#include "storage/libpq_calls.hpp"

namespace tessaro::service::storage::postgres {

struct Connection {
  PGconn* handle = nullptr;
  // Statement text to its prepared name: most calls run the same few statements.
  std::unordered_map<std::string, std::string> prepared;
  // The SQLSTATE of the last failure, to tell a conflict with another process from a fault.
  std::string last_state;

  ~Connection() {
    if (handle != nullptr) libpq().finish(handle);
  }
  bool broken() const { return handle == nullptr || libpq().status(handle) != CONNECTION_OK; }
};

namespace {

constexpr const char* kSerializationFailure = "40001";
constexpr const char* kDeadlockDetected = "40P01";
// Any fixed number the service alone uses: it names the lock that lets one process migrate.
constexpr const char* kMigrationLock = "7406130519";

std::string first_line(const char* text) {
  std::string line = text != nullptr ? text : "";
  line.erase(std::find(line.begin(), line.end(), '\n'), line.end());
  return line.empty() ? "unknown error" : line;
}

struct ResultFree {
  void operator()(PGresult* result) const { libpq().clear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

[[noreturn]] void fail(Connection& connection, const PGresult* result, std::string_view what) {
  const char* state =
      result != nullptr ? libpq().result_error_field(result, PG_DIAG_SQLSTATE) : nullptr;
  connection.last_state = state != nullptr ? state : "";
  const std::string message =
      std::string(what) + ": " +
      first_line(result != nullptr ? libpq().result_error_message(result)
                                   : libpq().error_message(connection.handle));
  if (connection.broken()) throw Unavailable(message);
  throw StorageError(message);
}

// Runs a statement without parameters that returns no rows (transaction control, locks).
void exec_plain(Connection& connection, const char* sql) {
  Result result(libpq().exec(connection.handle, sql));
  const ExecStatusType status = libpq().result_status(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    fail(connection, result.get(), "postgresql");
  }
}

}  // namespace

bool is_postgres_address(std::string_view address) {
  return address.starts_with("postgresql://") || address.starts_with("postgres://");
}

Rows::Rows(std::shared_ptr<void> result)
    : m_result(std::move(result)),
      m_rows(libpq().ntuples(static_cast<const PGresult*>(m_result.get()))) {}

bool Rows::is_null(int row, int column) const {
  return libpq().getisnull(static_cast<const PGresult*>(m_result.get()), row, column) == 1;
}

std::string Rows::text(int row, int column) const {
  const auto* result = static_cast<const PGresult*>(m_result.get());
  return std::string(libpq().getvalue(result, row, column),
                     static_cast<size_t>(libpq().getlength(result, row, column)));
}

int64_t Rows::integer(int row, int column) const {
  const std::string value = text(row, column);
  int64_t number = 0;
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

double Rows::real(int row, int column) const {
  const std::string value = text(row, column);
  double number = 0;
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

Rows Transaction::run(std::string_view sql, const std::vector<Parameter>& parameters) {
  Connection& connection = m_connection;
  std::string key(sql);
  auto found = connection.prepared.find(key);
  if (found == connection.prepared.end()) {
    std::string name = "s" + std::to_string(connection.prepared.size() + 1);
    Result prepared(libpq().prepare(connection.handle, name.c_str(), key.c_str(), 0, nullptr));
    if (libpq().result_status(prepared.get()) != PGRES_COMMAND_OK) {
      fail(connection, prepared.get(), "postgresql prepare");
    }
    found = connection.prepared.emplace(std::move(key), std::move(name)).first;
  }
  std::vector<const char*> values;
  values.reserve(parameters.size());
  for (const Parameter& value : parameters) values.push_back(value ? value->c_str() : nullptr);
  std::shared_ptr<void> result(
      libpq().exec_prepared(connection.handle, found->second.c_str(),
                            static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0),
      [](void* pointer) { libpq().clear(static_cast<PGresult*>(pointer)); });
  const ExecStatusType status = libpq().result_status(static_cast<const PGresult*>(result.get()));
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    fail(connection, static_cast<const PGresult*>(result.get()), "postgresql");
  }
  return Rows(std::move(result));
}

int64_t Rows::changed() const {
  const char* count = libpq().cmd_tuples(static_cast<PGresult*>(m_result.get()));
  int64_t number = 0;
  std::from_chars(count, count + std::char_traits<char>::length(count), number);
  return number;
}

void Transaction::exec_script(const std::string& sql) {
  Result result(libpq().exec(m_connection.handle, sql.c_str()));
  if (libpq().result_status(result.get()) != PGRES_COMMAND_OK &&
      libpq().result_status(result.get()) != PGRES_TUPLES_OK) {
    fail(m_connection, result.get(), "postgresql");
  }
}

Database::Database(std::string address, size_t max_connections)
    : m_address(std::move(address)),
      // A connection the server dropped (it went away or restarted) is closed; the next call
      // connects afresh.
      m_pool(
          max_connections, [this] { return open_connection(); },
          [](const Connection& connection) { return !connection.broken(); }) {}

Database::~Database() = default;

std::unique_ptr<Connection> Database::open_connection() {
  // The address's own settings win over these defaults: listed first, they are overridden.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"10", "tessaro-service", m_address.c_str(), nullptr};
  // libpq is loaded with the first connection: a service on SQLite never maps it.
  std::string missing;
  if (load_libpq(&missing) == nullptr) throw StorageError("postgresql: " + missing);
  auto connection = std::make_unique<Connection>();
  connection->handle = libpq().connectdb_params(keywords, values, 1);
  if (connection->handle == nullptr) throw Unavailable("postgresql: out of memory");
  if (libpq().status(connection->handle) != CONNECTION_OK) {
    throw Unavailable("cannot connect to the database: " +
                      first_line(libpq().error_message(connection->handle)));
  }
  // Times are Unix seconds kept by the service; nothing depends on the server's zone, but the
  // text of errors and of any date the server prints stays the same on every server.
  exec_plain(*connection, "SET TIME ZONE 'UTC'");
  return connection;
}

std::unique_ptr<Database> Database::connect(const std::string& address, size_t max_connections) {
  std::unique_ptr<Database> database(new Database(address, max_connections));
  database->m_pool.adopt(database->open_connection());
  return database;
}

Connection* Database::acquire() {
  return m_pool.acquire();
}

void Database::release(Connection* connection) {
  m_pool.release(connection);
}

void Database::begin(Connection& connection, bool writing) {
  connection.last_state.clear();
  // A writer sees the database as if alone, so limits counted by many processes hold; a
  // conflict is retried by run().
  exec_plain(connection, writing ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                                 : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void Database::commit(Connection& connection) {
  exec_plain(connection, "COMMIT");
}

void Database::rollback(Connection& connection) noexcept {
  if (connection.broken()) return;
  PGresult* result = libpq().exec(connection.handle, "ROLLBACK");
  libpq().clear(result);
}

void Database::pause_before_retry(int attempt) {
  thread_local std::minstd_rand random(std::random_device{}());
  const int most = std::min(attempt, 8) * 2;
  std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % most));
}

bool Database::retryable(const Connection& connection) {
  return !connection.broken() && (connection.last_state == kSerializationFailure ||
                                  connection.last_state == kDeadlockDetected);
}

std::vector<std::string> Database::migrate(const std::vector<Migration>& migrations) {
  for (const Migration& migration : migrations) {
    if (migration.postgres_sql.empty()) {
      throw StorageError("migration " + migration.id + " has no PostgreSQL version");
    }
  }
  // A session lock on a connection of its own: the migrations' transactions run beside it.
  auto holder = open_connection();
  exec_plain(*holder, (std::string("SELECT pg_advisory_lock(") + kMigrationLock + ")").c_str());
  // When a migration fails, closing the holder (as it goes out of scope) frees the lock.
  std::vector<std::string> applied;
  write([](Transaction& tx) {
    tx.exec_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " id TEXT PRIMARY KEY, applied_at BIGINT NOT NULL)");
  });
  for (const Migration& migration : migrations) {
    const bool ran = write([&](Transaction& tx) {
      if (!tx.query("SELECT 1 FROM schema_migrations WHERE id = $1", migration.id).empty()) {
        return false;
      }
      tx.exec_script(migration.postgres_sql);
      tx.query(
          "INSERT INTO schema_migrations (id, applied_at) "
          "VALUES ($1, extract(epoch FROM now())::bigint)",
          migration.id);
      return true;
    });
    if (ran) applied.push_back(migration.id);
  }
  exec_plain(*holder, (std::string("SELECT pg_advisory_unlock(") + kMigrationLock + ")").c_str());
  return applied;
}

}  // namespace tessaro::service::storage::postgres
