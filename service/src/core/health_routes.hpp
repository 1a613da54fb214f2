/*
 * Declares the registration of the fixed health-check route.
 */
#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service {

void register_health_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service
