#pragma once

// The throw-away PostgreSQL cluster the tests' CTest fixture starts (tests/postgres_cluster.sh):
// each test takes a database of its own on it.

#include <string>

namespace tessaro::service::testing {

// The address of a new, empty database on the test cluster. Throws when the cluster is not
// running: a test that needs PostgreSQL fails rather than passing without it.
std::string fresh_postgres_database();

// Ends every connection to the database at `address` but the caller's, as a server restart
// would.
void drop_connections(const std::string& address);

// True when the test run names a test cluster (TESSARO_TEST_POSTGRES): the contract tests'
// services then keep their records there instead of in SQLite.
bool postgres_cluster_named();

// Removes a database fresh_postgres_database() made, ending its connections first.
void drop_postgres_database(const std::string& address);

// Every row of every table of the database at `address`, as text.
std::string postgres_database_text(const std::string& address);

}  // namespace tessaro::service::testing
