#pragma once

// The calls a store written once for both engines makes beside its transactions' own. each_row
// reads the rows of one statement with the same column calls on either engine. SQLite's rows stream
// from the statement, each column copied once, so a long list or a large text is never held twice;
// PostgreSQL's rows arrive whole and are read in place.

#include <string>
#include <string_view>
#include <type_traits>

#include "storage/database.hpp"
#include "storage/postgres_database.hpp"

namespace tessaro::service::storage {

// One row of PostgreSQL's rows, read like SQLite's current row.
class PostgresRow {
 public:
  PostgresRow(const postgres::Rows& rows, int row) : m_rows(rows), m_row(row) {}
  int64_t integer(int column) const { return m_rows.integer(m_row, column); }
  std::string text(int column) const { return m_rows.text(m_row, column); }

 private:
  const postgres::Rows& m_rows;
  int m_row;
};

// Runs `sql` with its parameters and calls `read(row)` for each row in order; `row` answers
// integer(column) and text(column).
template <typename Transaction, typename Read, typename... Args>
void each_row(Transaction& tx, Read&& read, std::string_view sql, const Args&... args) {
  if constexpr (std::is_same_v<Transaction, storage::Transaction>) {
    auto statement = tx.prepare(sql);
    statement.bind_all(args...);
    while (statement.step()) read(static_cast<const Statement&>(statement));
  } else {
    const postgres::Rows rows = tx.query(sql, args...);
    for (int row = 0; row < rows.size(); ++row) read(PostgresRow(rows, row));
  }
}

// Runs one changing statement in its own write transaction of `database` (either engine's);
// true when it touched a row.
template <typename Database, typename... Args>
bool change_one(Database& database, std::string_view sql, const Args&... args) {
  return database.write([&](auto& tx) { return tx.exec(sql, args...) > 0; });
}

}  // namespace tessaro::service::storage
