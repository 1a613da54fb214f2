/*
 * Declares the list of account schema migrations that account_migrations.cpp defines.
 */
#pragma once

#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::account {

std::vector<storage::Migration> account_migrations();

}  // namespace tessaro::service::account
