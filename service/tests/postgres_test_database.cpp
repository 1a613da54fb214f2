/*
 * Gives each test its own database on the shared test cluster and removes it afterwards. The
 * cluster's admin address is the first line of the file named by TESSARO_TEST_POSTGRES plus
 * ".url". Every statement goes through run(), which opens a new libpq connection, closes it on
 * return or throw, and hands back the result or throws the server's message.
 * fresh_postgres_database() makes a name of the form t<pid>_<counter> and returns an address for
 * it. drop_postgres_database() refuses any name not of that form before dropping.
 */
#include "postgres_test_database.hpp"

#include <libpq-fe.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace tessaro::service::testing {
namespace {

// Throws when the variable is unset, the file is missing or its first line is empty, so a test
// that needs the cluster fails rather than running without it.
std::string cluster_address() {
  const char* state = std::getenv("TESSARO_TEST_POSTGRES");
  if (state == nullptr) {
    throw std::runtime_error(
        "TESSARO_TEST_POSTGRES is not set: run through ctest, which starts "
        "the test cluster");
  }
  // With TESSARO_TEST_POSTGRES=/tmp/pg, the address is read from /tmp/pg.url.
  std::ifstream file(std::string(state) + ".url");
  std::string address;
  if (!std::getline(file, address) || address.empty()) {
    throw std::runtime_error(std::string("the test cluster is not running (no ") + state + ".url)");
  }
  return address;
}

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Both the connection and the result are held by unique_ptrs, so the connection is finished when
// run returns or throws, while the result outlives it for the caller to read.
Result run(const std::string& address, const std::string& sql) {
  Connection connection(PQconnectdb(address.c_str()), &PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    throw std::runtime_error(PQerrorMessage(connection.get()));
  }
  Result result(PQexec(connection.get(), sql.c_str()), &PQclear);
  // Commands without rows and queries with rows both pass; any other status throws with the
  // server's message.
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&
      PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    throw std::runtime_error(PQresultErrorMessage(result.get()));
  }
  return result;
}

}  // namespace

std::string fresh_postgres_database() {
  // The counter, together with the process id, keeps names apart between the tests of one process
  // and between processes on the same cluster.
  static std::atomic<int> counter{0};
  const std::string admin = cluster_address();
  // Names are made here from digits only; the cluster lives as long as one test run.
  const std::string name =
      "t" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
  run(admin, "CREATE DATABASE " + name);
  return admin.substr(0, admin.rfind('/') + 1) + name;
}

void drop_connections(const std::string& address) {
  // Runs on the target database itself, so current_database() names it; the caller's own backend
  // is spared.
  run(address,
      "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
      "WHERE datname = current_database() AND pid <> pg_backend_pid()");
}

bool postgres_cluster_named() {
  const char* state = std::getenv("TESSARO_TEST_POSTGRES");
  // An empty value counts as unset.
  return state != nullptr && *state != '\0';
}

void drop_postgres_database(const std::string& address) {
  // Takes everything after the last '/'. Without a '/', rfind gives npos, and npos + 1 wraps to 0,
  // so the whole address is taken.
  const std::string name = address.substr(address.rfind('/') + 1);
  // Only the names fresh_postgres_database() makes: "t", digits and one underscore.
  if (name.size() < 2 || name[0] != 't' ||
      name.find_first_not_of("0123456789_", 1) != std::string::npos) {
    throw std::invalid_argument("not a test database: " + address);
  }
  // Runs from the admin database. FORCE ends any remaining connections, and IF EXISTS lets a
  // repeated drop succeed.
  run(cluster_address(), "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

std::string postgres_database_text(const std::string& address) {
  const Result rows = run(address,
                          "SELECT query_to_xml(format('SELECT * FROM %I.%I', table_schema, "
                          "table_name), true, false, '')::text FROM information_schema.tables "
                          "WHERE table_schema = 'public' AND table_type = 'BASE TABLE'");
  std::string text;
  // Joins the single column of every row; a database with no tables gives an empty string.
  for (int row = 0; row < PQntuples(rows.get()); ++row) text += PQgetvalue(rows.get(), row, 0);
  return text;
}

}  // namespace tessaro::service::testing
