#pragma once

#include <string>
#include <vector>

#include "core/context.hpp"
#include "core/router.hpp"
#include "storage/database.hpp"

namespace tessaro::service {

// A path family: its schema migrations (applied in list order, after those of the families
// before it) and the function that registers its routes.
struct Family {
  std::string name;
  std::vector<storage::Migration> migrations;
  void (*register_routes)(Router& router, const ServiceContext& context);
};

// Every family of the service, in order; defined in families.cpp.
std::vector<Family> all_families();

// The families' migrations in the order the service applies them.
std::vector<storage::Migration> migrations_of(const std::vector<Family>& families);

}  // namespace tessaro::service
