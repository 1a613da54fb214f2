#pragma once

// The only code that speaks SQL to PostgreSQL (through libpq). Many service processes share one
// database, so everything here assumes another process may change any row at any time.

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "storage/connection_pool.hpp"
#include "storage/database.hpp"

namespace tessaro::service::storage::postgres {

// The database could not be reached (down, restarting, refused the sign-in). Each call tries a
// fresh connection, so the service carries on once the database is back.
class Unavailable : public StorageError {
 public:
  using StorageError::StorageError;
};

struct Connection;

// The rows of one statement, read as text and converted on demand.
class Rows {
 public:
  Rows() = default;
  explicit Rows(std::shared_ptr<void> result);
  int size() const { return m_rows; }
  bool empty() const { return m_rows == 0; }
  bool is_null(int row, int column) const;
  std::string text(int row, int column) const;
  int64_t integer(int row, int column) const;
  double real(int row, int column) const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  int64_t changed() const;

 private:
  std::shared_ptr<void> m_result;  // a PGresult
  int m_rows = 0;
};

// Parameters travel as text beside the statement, never inside it.
using Parameter = std::optional<std::string>;

inline Parameter parameter(std::nullptr_t) {
  return std::nullopt;
}
inline Parameter parameter(std::string_view value) {
  return std::string(value);
}
inline Parameter parameter(const std::string& value) {
  return value;
}
inline Parameter parameter(const char* value) {
  return std::string(value);
}
inline Parameter parameter(bool value) {
  return std::string(value ? "true" : "false");
}
template <typename T>
requires std::is_integral_v<T> Parameter parameter(T value) {
  return std::to_string(value);
}
inline Parameter parameter(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}
template <typename T>
Parameter parameter(const std::optional<T>& value) {
  return value ? parameter(*value) : std::nullopt;
}

// Handed to the work of one transaction; valid only inside it.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : m_connection(connection) {}
  // Runs one statement ($1, $2, ... for the parameters), prepared once per connection.
  template <typename... Args>
  Rows query(std::string_view sql, const Args&... args) {
    return run(sql, {parameter(args)...});
  }
  // Runs one statement and returns how many rows it changed.
  template <typename... Args>
  int64_t exec(std::string_view sql, const Args&... args) {
    return run(sql, {parameter(args)...}).changed();
  }
  // Runs several statements without parameters (schema changes).
  void exec_script(const std::string& sql);

 private:
  Rows run(std::string_view sql, const std::vector<Parameter>& parameters);
  Connection& m_connection;
};

class Database {
 public:
  // Connects once to check that the address works; throws Unavailable saying why when it does
  // not. At most `max_connections` are open at once; callers beyond them wait.
  static std::unique_ptr<Database> connect(const std::string& address, size_t max_connections = 8);
  ~Database();

  // Applies, in order and each in its own transaction, the migrations not applied before,
  // holding an advisory lock so that processes starting together apply each once. Throws
  // StorageError when a migration has no PostgreSQL text. Returns the ids it applied.
  std::vector<std::string> migrate(const std::vector<Migration>& migrations);

  // Runs `work(Transaction&)` in one read-only transaction and returns what it returns.
  template <typename Work>
  auto read(Work&& work) {
    return run(false, work);
  }
  // Runs `work(Transaction&)` in one serializable transaction, rolled back when work throws.
  // When another process's transaction conflicts with it, the work runs again from the start,
  // so it must change nothing outside the transaction.
  template <typename Work>
  auto write(Work&& work) {
    return run(true, work);
  }

 private:
  Database(std::string address, size_t max_connections);

  friend class Lease<Database, Connection>;

  template <typename Work>
  auto run(bool writing, Work& work) {
    for (int attempt = 1;; ++attempt) {
      Lease<Database, Connection> lease(*this, acquire());
      begin(*lease, writing);
      Transaction transaction(*lease);
      try {
        if constexpr (std::is_void_v<decltype(work(transaction))>) {
          work(transaction);
          commit(*lease);
          return;
        } else {
          auto result = work(transaction);
          commit(*lease);
          return result;
        }
      } catch (const StorageError&) {
        rollback(*lease);
        if (!retryable(*lease) || attempt >= kAttempts) throw;
        pause_before_retry(attempt);
      } catch (...) {
        rollback(*lease);
        throw;
      }
    }
  }

  static constexpr int kAttempts = 20;
  // A short wait that grows and varies, so transactions that collided do not collide again.
  static void pause_before_retry(int attempt);

  Connection* acquire();
  void release(Connection* connection);
  void begin(Connection& connection, bool writing);
  void commit(Connection& connection);
  void rollback(Connection& connection) noexcept;
  static bool retryable(const Connection& connection);
  std::unique_ptr<Connection> open_connection();

  std::string m_address;
  ConnectionPool<Connection> m_pool;
};

// True for the addresses that name a PostgreSQL database rather than a folder.
bool is_postgres_address(std::string_view address);

}  // namespace tessaro::service::storage::postgres
