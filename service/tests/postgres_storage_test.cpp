// The PostgreSQL storage layer and what several service processes on one database rely on:
// migrations applied once however many start together, sign-in state and the id sequence shared
// through the database alone, a lost connection replaced, and clear refusals at start.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "account/account_migrations.hpp"
#include "account/account_store.hpp"
#include "core/family.hpp"
#include "core/postgres_stores.hpp"
#include "postgres_test_database.hpp"
#include "records/item_ids.hpp"
#include "storage/postgres_database.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service::testing {
namespace {

using storage::postgres::Database;
using storage::postgres::Transaction;

// The account tables plus the item id sequence; this is enough for sign-in and id tests without
// other families.
std::vector<storage::Migration> account_schema() {
  auto migrations = account::account_migrations();
  const auto ids = records::item_id_migrations();
  migrations.insert(migrations.end(), ids.begin(), ids.end());
  return migrations;
}

constexpr int64_t kNow = 1'800'000'000;

// Six threads each connect separately and migrate the same database at once. There are no failures
// and the applied lists sum to the number of migrations, so each migration ran once in total.
TEST(PostgresStorage, ProcessesStartingTogetherMigrateOnce) {
  const std::string address = fresh_postgres_database();
  const auto migrations = account_schema();
  std::atomic<size_t> applied{0};
  std::atomic<int> failures{0};
  std::vector<std::thread> starters;
  for (int i = 0; i < 6; ++i) {
    starters.emplace_back([&] {
      try {
        // migrate returns the migrations it applied, so a start that finds them already done adds
        // nothing.
        applied += Database::connect(address)->migrate(migrations).size();
      } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
        ++failures;
      }
    });
  }
  for (auto& starter : starters) starter.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(applied, migrations.size());
  // A later start finds nothing to do.
  EXPECT_TRUE(Database::connect(address)->migrate(migrations).empty());
}

TEST(PostgresStorage, MigrationWithoutPostgresTextIsRefusedBeforeAnyChange) {
  auto database = Database::connect(fresh_postgres_database());
  // The second migration has an empty PostgreSQL text. The whole list is refused, and the check on
  // pg_tables shows that even the first table was not created.
  const std::vector<storage::Migration> migrations = {
      {"a-1", "CREATE TABLE a (x INTEGER)", "CREATE TABLE a (x INTEGER)"},
      {"b-1", "CREATE TABLE b (x INTEGER)", ""},
  };
  EXPECT_THROW(database->migrate(migrations), storage::StorageError);
  const bool made = database->read([](Transaction& tx) {
    return !tx.query("SELECT 1 FROM pg_tables WHERE tablename = 'a'").empty();
  });
  EXPECT_FALSE(made);
}

TEST(PostgresStorage, WorkThatThrowsLeavesNothingBehind) {
  auto database = Database::connect(fresh_postgres_database());
  database->migrate(account_schema());
  // The callback throws after inserting, and the insert is undone.
  EXPECT_THROW(database->write([](Transaction& tx) {
    tx.exec("INSERT INTO item_ids (kind) VALUES ($1)", "conversation");
    throw std::runtime_error("half-way");
  }),
               std::runtime_error);
  // A failing statement rolls back what came before it in the call.
  EXPECT_THROW(database->write([](Transaction& tx) {
    tx.exec("INSERT INTO item_ids (kind) VALUES ($1)", "document");
    // The second insert passes null for kind, which the database rejects. The count of zero shows
    // that the first insert in this call was undone with it.
    tx.exec("INSERT INTO item_ids (kind) VALUES ($1)", nullptr);
  }),
               storage::StorageError);
  EXPECT_EQ(database->read([](Transaction& tx) {
    return tx.query("SELECT count(*) FROM item_ids").integer(0, 0);
  }),
            0);
}

TEST(PostgresStorage, LostConnectionsFailTheCallInFlightThenAreReplaced) {
  const std::string address = fresh_postgres_database();
  auto database = Database::connect(address, 2);
  database->migrate(account_schema());
  const auto count = [&] {
    return database->read(
        [](Transaction& tx) { return tx.query("SELECT count(*) FROM users").integer(0, 0); });
  };
  ASSERT_EQ(count(), 0);
  // The database's connections are dropped behind the pool's back.
  drop_connections(address);
  // The pooled connection is gone: that call fails as unavailable, not as a fault of its own.
  EXPECT_THROW(count(), storage::postgres::Unavailable);
  // The following calls succeed, so the dropped connection was replaced rather than the pool left
  // broken.
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(count(), 0);
}

TEST(PostgresStorage, UnreachableAddressIsOneClearLine) {
  try {
    // Nothing listens on port 1, so the connection fails at once.
    Database::connect("postgresql://tessaro@127.0.0.1:1/none");
    FAIL() << "connected to nothing";
  } catch (const storage::postgres::Unavailable& failure) {
    const std::string text = failure.what();
    // The message must be one line that names the failure and the host.
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.find("cannot connect to the database"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
  }
}

TEST(PostgresStorage, EveryFamilyLivesThereAndTheServiceStarts) {
  // An empty list means that every family in all_families has a PostgreSQL form.
  EXPECT_EQ(families_without_postgres(all_families()), std::vector<std::string>{});
  const auto folder = std::filesystem::temp_directory_path() /
                      ("tessaro-postgres-start-" + std::to_string(::getpid()));
  Config config;
  config.data_dir = folder;
  config.database = fresh_postgres_database();
  config.log_to_stderr = false;
  // The service starts on a fresh database, migrating every family there. The data folder is
  // removed afterwards.
  EXPECT_NO_THROW(Service::open(config));
  std::filesystem::remove_all(folder);
}

TEST(PostgresStorage, FamiliesThatCannotLiveThereAreNamed) {
  const auto noop = [](Router&, const ServiceContext&) {};
  const std::vector<Family> families = {
      {"account", account::account_migrations(), noop},
      {"sqlite-only", {{"sqlite-only-1", "CREATE TABLE t (x INTEGER)", ""}}, noop},
      {"without-store", {{"without-store-1", "SELECT 1", "SELECT 1"}}, noop},
      {"models", {}, noop},
  };
  // Only the two named families are reported, in the order given. Account qualifies, and models
  // has no migrations at all, so it is not reported.
  EXPECT_EQ(families_without_postgres(families),
            (std::vector<std::string>{"sqlite-only", "without-store"}));
}

// Two service processes, each with its own pool and stores, on one database.
class TwoProcesses : public ::testing::Test {
 protected:
  // Each side has its own connection and store on one shared database. The second side's migrate
  // finds nothing left to do.
  void SetUp() override {
    const std::string address = fresh_postgres_database();
    for (auto& side : sides) {
      side.database = Database::connect(address);
      side.database->migrate(account_schema());
      side.accounts = account::make_postgres_account_store(*side.database, limits);
    }
  }
  struct Side {
    std::unique_ptr<Database> database;
    std::unique_ptr<account::AccountStore> accounts;
  };
  // A test may change these limits and call SetUp again. That rebuilds both sides on a new fresh
  // database with the new limits.
  SigninLimits limits;
  Side sides[2];
  account::AccountStore& first() { return *sides[0].accounts; }
  account::AccountStore& second() { return *sides[1].accounts; }
};

// The expiry and code hash match sign_in below, so a code issued here is accepted there.
account::CodeRequest code_request(const std::string& phone, const std::string& nonce,
                                  const std::string& address = "10.0.0.1") {
  return {phone, address, nonce, kNow + 600, "code-hash"};
}

account::SignIn sign_in(const std::string& phone, const std::string& token_hash) {
  return {phone, "10.0.0.1", "code-hash", token_hash, "device"};
}

TEST_F(TwoProcesses, CodeFromOneIsAcceptedByTheOtherAndItsCaptchaSpentForBoth) {
  ASSERT_EQ(first().issue_code(code_request("13800000001", "nonce-1"), kNow).outcome,
            account::CodeIssue::Outcome::issued);
  // The nonce spent through the first process is refused through the second, even for another
  // phone.
  EXPECT_EQ(second().issue_code(code_request("13800000002", "nonce-1"), kNow + 1).outcome,
            account::CodeIssue::Outcome::captcha_spent);
  // A second code for the same phone two seconds later is too soon, even through the other
  // process.
  EXPECT_EQ(second().issue_code(code_request("13800000001", "nonce-2"), kNow + 2).outcome,
            account::CodeIssue::Outcome::too_soon);

  const auto outcome = second().sign_in(sign_in("13800000001", "token"), kNow + 3);
  EXPECT_EQ(outcome.verdict, account::CodeVerdict::accepted);
  // A token signed in through one process resolves through the other.
  EXPECT_EQ(first().user_for_token("token", kNow + 4), outcome.user_id);
}

TEST_F(TwoProcesses, TokenRevokedThroughOneIsRefusedByTheOther) {
  first().issue_code(code_request("13800000003", "n"), kNow);
  const auto outcome = first().sign_in(sign_in("13800000003", "token"), kNow + 1);
  ASSERT_EQ(outcome.verdict, account::CodeVerdict::accepted);
  ASSERT_EQ(second().user_for_token("token", kNow + 2), outcome.user_id);
  EXPECT_TRUE(first().revoke("token"));
  EXPECT_EQ(second().user_for_token("token", kNow + 3), std::nullopt);
  // The token is already revoked, so revoking it again reports false.
  EXPECT_FALSE(second().revoke("token"));
}

TEST_F(TwoProcesses, LimitsCountedAtOnceThroughBothHoldExactly) {
  limits.code_requests_per_address_per_hour = 5;
  SetUp();
  std::atomic<int> issued{0};
  std::atomic<int> limited{0};
  std::vector<std::thread> clients;
  // Twelve clients from one address, each with its own phone and nonce, so only the per-address
  // limit can refuse them. They alternate between the two sides, and exactly 5 are issued and 7
  // limited.
  for (int i = 0; i < 12; ++i) {
    clients.emplace_back([&, i] {
      const std::string phone = "1390000" + std::to_string(1000 + i);
      try {
        const auto outcome = sides[i % 2].accounts->issue_code(
            code_request(phone, "nonce-" + std::to_string(i), "10.9.9.9"), kNow);
        if (outcome.outcome == account::CodeIssue::Outcome::issued) ++issued;
        if (outcome.outcome == account::CodeIssue::Outcome::limited) ++limited;
      } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
      }
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(issued, 5);
  EXPECT_EQ(limited, 7);
}

TEST_F(TwoProcesses, IdsTakenAtOnceThroughBothNeverCollide) {
  std::mutex mutex;
  std::set<int64_t> seen;
  std::atomic<int> duplicates{0};
  std::vector<std::thread> workers;
  // Eight workers alternate between the sides and take 25 ids each. The 200 distinct ids show that
  // the sequence is shared through the database.
  for (int i = 0; i < 8; ++i) {
    workers.emplace_back([&, i] {
      try {
        for (int n = 0; n < 25; ++n) {
          const int64_t id = sides[i % 2].database->write(
              [](Transaction& tx) { return records::next_item_id(tx, "conversation"); });
          std::lock_guard lock(mutex);
          if (!seen.insert(id).second) ++duplicates;
        }
      } catch (const std::exception& failure) {
        ADD_FAILURE() << failure.what();
      }
    });
  }
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace tessaro::service::testing
