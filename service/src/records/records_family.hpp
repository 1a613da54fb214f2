#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::records {

// The shared record pieces have tables (the id sequence) but no paths of their own.
inline void register_no_routes(Router&, const ServiceContext&) {}

}  // namespace tessaro::service::records
