#pragma once

// The documents family's store and text index on PostgreSQL, behind the same interfaces as on
// SQLite.

#include <memory>

#include "documents/document_index.hpp"
#include "documents/document_store.hpp"

namespace tessaro::service::storage::postgres {
class Database;
}

namespace tessaro::service::documents {

std::unique_ptr<DocumentStore> make_postgres_document_store(storage::postgres::Database& database);
std::unique_ptr<DocumentIndex> make_postgres_document_index(storage::postgres::Database& database);

}  // namespace tessaro::service::documents
