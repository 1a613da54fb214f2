/*
 * Declares the migrations for the documents, content and search tables.
 */
#pragma once

#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::documents {

std::vector<storage::Migration> document_migrations();

}  // namespace tessaro::service::documents
