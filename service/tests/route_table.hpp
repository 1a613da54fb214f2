#pragma once

#include <string>
#include <vector>

namespace tessaro::service::testing {

// Every path of the route table as the service builds it (on a throw-away data folder), sorted.
std::vector<std::string> route_table();

}  // namespace tessaro::service::testing
