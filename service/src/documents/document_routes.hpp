#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::documents {

// Documents ("views") under /api/vip/lumo_note/.
void register_document_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service::documents
