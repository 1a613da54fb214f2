#pragma once

// A throw-away SQLite database with the schema of every family and two users (ids 1 and 2), for
// the tests of one store at a time. A fixture declares its stores as members after this base:
// they are made on `database` and dropped before it closes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/family.hpp"
#include "service_fixture.hpp"
#include "storage/database.hpp"

namespace tessaro::service::testing {

class MigratedDatabase : public ::testing::Test {
 protected:
  MigratedDatabase() {
    database = storage::Database::open(dir / "test.db");
    database->migrate(migrations_of(all_families()));
    database->write([](storage::Transaction& tx) {
      tx.exec("INSERT INTO users (id, phone, created_at) VALUES (1, '13800000001', 0)");
      tx.exec("INSERT INTO users (id, phone, created_at) VALUES (2, '13800000002', 0)");
    });
  }
  ~MigratedDatabase() override {
    database.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir = make_temp_dir("tessaro-store-test");
  std::unique_ptr<storage::Database> database;
};

}  // namespace tessaro::service::testing
