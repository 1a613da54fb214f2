#pragma once

// The libpq functions the PostgreSQL storage calls, found in libpq.so.5 the first time a
// PostgreSQL database is opened: a service that keeps its records in SQLite never maps libpq
// and the libraries it brings (the TLS and Kerberos stacks). The header is only for the types.

#include <libpq-fe.h>

#include <string>

namespace tessaro::service::storage::postgres {

struct LibpqCalls {
  decltype(&::PQconnectdbParams) connectdb_params;
  decltype(&::PQstatus) status;
  decltype(&::PQerrorMessage) error_message;
  decltype(&::PQfinish) finish;
  decltype(&::PQexec) exec;
  decltype(&::PQprepare) prepare;
  decltype(&::PQexecPrepared) exec_prepared;
  decltype(&::PQresultStatus) result_status;
  decltype(&::PQresultErrorMessage) result_error_message;
  decltype(&::PQresultErrorField) result_error_field;
  decltype(&::PQntuples) ntuples;
  decltype(&::PQgetvalue) getvalue;
  decltype(&::PQgetlength) getlength;
  decltype(&::PQgetisnull) getisnull;
  decltype(&::PQcmdTuples) cmd_tuples;
  decltype(&::PQclear) clear;
};

// Loads libpq once per process (any thread may be first). Null when the library or one of the
// functions is missing; `error`, when given, then says which.
const LibpqCalls* load_libpq(std::string* error = nullptr);

// The loaded table, for code holding a connection or a result: they exist only once
// load_libpq() succeeded.
const LibpqCalls& libpq();

}  // namespace tessaro::service::storage::postgres
