/*
 * Declares the models family's migration list for the storage layer.
 */
#pragma once

#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::models {

std::vector<storage::Migration> models_migrations();

}  // namespace tessaro::service::models
