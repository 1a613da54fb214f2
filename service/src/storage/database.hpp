#pragma once

// The only code that speaks SQL to SQLite. Stores of the path families build on it; nothing
// above the storage layer sees a statement.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "storage/connection_pool.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro::service::storage {

// A failure of the database itself (disk full, corrupt file, SQL fault): exceptional, so it is
// thrown; the router turns it into a server-failure envelope.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database file or its folder refused a write (read-only file system, permissions, a file
// owned by someone else). Only the operator can fix it, so callers say so plainly.
class NotWritable : public StorageError {
 public:
  using StorageError::StorageError;
};

struct Connection;

// One column of one row as SQLite holds it.
using ColumnValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

// A prepared statement borrowed from its connection's cache; reset and unbound when destroyed.
class Statement {
 public:
  Statement(Connection& connection, sqlite3_stmt* statement);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept;

  // Parameters are numbered from 1.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) {
    return bind(index, std::string_view(value));
  }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, std::nullptr_t);
  Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value)); }
  template <typename T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }
  template <typename... Args>
  Statement& bind_all(const Args&... args) {
    int index = 0;
    (bind(++index, args), ...);
    return *this;
  }

  // Steps once: true when a row is ready to read.
  bool step();
  // Steps to the end, for statements that return no rows.
  void run();

  int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool is_null(int column) const;
  int columns() const;
  // The column as the value SQLite holds.
  ColumnValue value(int column) const;

 private:
  Connection* m_connection;
  sqlite3_stmt* m_statement;
};

// The rows of one statement, read whole; the same reading functions as PostgreSQL's rows, so
// that store logic written once reads either.
class Rows {
 public:
  explicit Rows(Statement& statement);
  int size() const { return static_cast<int>(m_rows.size()); }
  bool empty() const { return m_rows.empty(); }
  bool is_null(int row, int column) const;
  std::string text(int row, int column) const;
  int64_t integer(int row, int column) const;
  double real(int row, int column) const;

 private:
  std::vector<std::vector<ColumnValue>> m_rows;
};

// Handed to the work of one transaction; valid only inside it. Statements name parameters
// `?`, `?N` or, as on PostgreSQL, `$N`, so that one text serves both engines.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : m_connection(connection) {}
  Statement prepare(std::string_view sql);
  // Runs a statement that returns no rows, with its parameters; returns how many rows it
  // changed.
  template <typename... Args>
  int64_t exec(std::string_view sql, const Args&... args) {
    prepare(sql).bind_all(args...).run();
    return changes();
  }
  // Runs a statement with its parameters and returns all its rows.
  template <typename... Args>
  Rows query(std::string_view sql, const Args&... args) {
    auto statement = prepare(sql);
    statement.bind_all(args...);
    return Rows(statement);
  }
  // Runs several statements without parameters (schema changes).
  void exec_script(const std::string& sql);
  int64_t last_insert_id() const;
  int changes() const;

 private:
  Connection& m_connection;
};

// One schema step of a family, in each engine's dialect. A step without PostgreSQL text means
// its family does not run on PostgreSQL yet.
struct Migration {
  std::string id;            // unique and never changed once shipped, e.g. "account-1-users"
  std::string sql;           // SQLite: one or more statements
  std::string postgres_sql;  // PostgreSQL: the same change, one or more statements
};

class Database {
 public:
  // Opens or creates the file in WAL mode with a busy time-out; a new file and its journal files
  // are readable by the owner only. Throws StorageError.
  static std::unique_ptr<Database> open(const std::filesystem::path& file,
                                        size_t max_connections = 8);
  ~Database();

  // Applies, in order and each in its own transaction, the migrations not applied before.
  // Returns the ids it applied.
  std::vector<std::string> migrate(const std::vector<Migration>& migrations);

  // Runs `work(Transaction&)` in one read transaction and returns what it returns.
  template <typename Work>
  auto read(Work&& work) {
    return run(false, std::forward<Work>(work));
  }
  // Runs `work(Transaction&)` in one write transaction (taken at once, so two writers queue on
  // the busy time-out rather than failing); rolled back when work throws. Throws NotWritable
  // when the file cannot be written now; a later call tries again on a fresh connection.
  template <typename Work>
  auto write(Work&& work) {
    return run(true, std::forward<Work>(work));
  }
  // Runs one changing statement in its own write transaction; true when it touched a row.
  template <typename... Args>
  bool change(const char* sql, const Args&... args) {
    return write([&](Transaction& tx) {
      tx.exec(sql, args...);
      return tx.changes() > 0;
    });
  }

 private:
  explicit Database(std::filesystem::path file, size_t max_connections);

  friend class Lease<Database, Connection>;

  template <typename Work>
  auto run(bool writing, Work&& work) {
    Lease<Database, Connection> lease(*this, acquire(writing));
    begin(*lease, writing);
    Transaction transaction(*lease);
    try {
      if constexpr (std::is_void_v<decltype(work(transaction))>) {
        work(transaction);
        commit(*lease);
      } else {
        auto result = work(transaction);
        commit(*lease);
        return result;
      }
    } catch (...) {
      rollback(*lease);
      throw;
    }
  }

  // An idle connection or a new one; for writing, never one that SQLite opened read-only.
  Connection* acquire(bool writing);
  // Back to the pool, or closed when it failed in a way that may stick to the connection (a
  // connection SQLite opened read-only stays read-only until it is closed).
  void release(Connection* connection);
  void begin(Connection& connection, bool writing);
  void commit(Connection& connection);
  void rollback(Connection& connection) noexcept;
  std::unique_ptr<Connection> connect();

  std::filesystem::path m_file;
  ConnectionPool<Connection> m_pool;
};

}  // namespace tessaro::service::storage
