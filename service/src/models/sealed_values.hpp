#pragma once

// Provider credentials are sealed with a key derived from the data folder's key file; without
// that exact key they are lost. Start-up asks here before it may write a new key file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/secrets.hpp"
#include "storage/database.hpp"

namespace tessaro::service::models {

// Why the service must not start with `key` (nullopt: the key file is missing), or nullopt when
// it may: no sealed value is stored, or the key opens those it tries.
std::optional<std::string> sealed_values_problem(storage::Database& database,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file);

// The same verdict on a few sealed values already read from the database (empty: none stored).
std::optional<std::string> sealed_values_verdict(const std::vector<std::string>& sealed,
                                                 const std::optional<Secrets>& key,
                                                 const std::filesystem::path& key_file);

}  // namespace tessaro::service::models
