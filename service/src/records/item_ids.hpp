#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::storage::postgres {
class Transaction;
}

namespace tessaro::service::records {

// Conversations and documents open as tabs that share one id space in the interface, so both
// take their ids from one sequence and an id never names one of each.
std::vector<storage::Migration> item_id_migrations();

// Takes the next id of the shared sequence; `kind` ("conversation", "document") is kept beside
// it for inspection. Call inside the transaction that inserts the record.
int64_t next_item_id(storage::Transaction& tx, std::string_view kind);
int64_t next_item_id(storage::postgres::Transaction& tx, std::string_view kind);

}  // namespace tessaro::service::records
