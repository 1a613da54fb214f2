/*
 * Looks up each libpq entry point by name in libpq.so.5 and fills one table with them. load_libpq
 * passes load to calls_loaded_once, and libpq() hands calls_already_loaded the answer of
 * load_libpq() for code that already holds a connection or a result.
 */
#include "storage/libpq_calls.hpp"

#include "core/shared_library.hpp"

namespace tessaro::service::storage::postgres {
namespace {

LoadedCalls<LibpqCalls> load() {
  SharedLibrary library("libpq.so.5");
  LoadedCalls<LibpqCalls> loaded;
  LibpqCalls& c = loaded.calls;
  library.find(c.connectdb_params, "PQconnectdbParams");
  library.find(c.status, "PQstatus");
  library.find(c.error_message, "PQerrorMessage");
  library.find(c.finish, "PQfinish");
  library.find(c.exec, "PQexec");
  library.find(c.prepare, "PQprepare");
  library.find(c.exec_prepared, "PQexecPrepared");
  library.find(c.result_status, "PQresultStatus");
  library.find(c.result_error_message, "PQresultErrorMessage");
  library.find(c.result_error_field, "PQresultErrorField");
  library.find(c.ntuples, "PQntuples");
  library.find(c.getvalue, "PQgetvalue");
  library.find(c.getlength, "PQgetlength");
  library.find(c.getisnull, "PQgetisnull");
  library.find(c.cmd_tuples, "PQcmdTuples");
  library.find(c.clear, "PQclear");
  // The library's error is read once, after all sixteen find calls, and travels back with the
  // table.
  loaded.error = library.error();
  return loaded;
}

}  // namespace

const LibpqCalls* load_libpq(std::string* error) {
  return calls_loaded_once<LibpqCalls, load>(error);
}

const LibpqCalls& libpq() {
  return calls_already_loaded(load_libpq());
}

}  // namespace tessaro::service::storage::postgres
