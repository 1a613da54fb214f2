#pragma once

// What the tests that run one set of cases on both storage engines share: a throw-away folder
// for SQLite's file, the families' schema joined in order, and the engines' names in the tests'
// names.

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::testing {

// An empty folder of its own under the temporary directory, removed with the last copy of
// `keep`.
struct ScratchFolder {
  std::filesystem::path path;
  std::shared_ptr<void> keep;
};

inline ScratchFolder scratch_folder(const std::string& prefix) {
  static int counter = 0;
  const auto folder = std::filesystem::temp_directory_path() /
                      (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return {folder,
          std::shared_ptr<void>(nullptr, [folder](void*) { std::filesystem::remove_all(folder); })};
}

// The families' migrations, in the order given (the order the service applies them).
inline std::vector<storage::Migration> joined_migrations(
    std::initializer_list<std::vector<storage::Migration>> families) {
  std::vector<storage::Migration> migrations;
  for (const auto& family : families) {
    migrations.insert(migrations.end(), family.begin(), family.end());
  }
  return migrations;
}

// Names the two cases of a suite instantiated with the SQLite maker first, PostgreSQL's second.
struct EngineName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return info.index == 0 ? "SQLite" : "PostgreSQL";
  }
};

}  // namespace tessaro::service::testing
