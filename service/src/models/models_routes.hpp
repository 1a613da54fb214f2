#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::models {

// Models, model types and providers under /api/vip/lumo_chat/.
void register_models_routes(Router& router, const ServiceContext& context);

void register_model_routes(Router& router, const ServiceContext& context);
void register_model_type_routes(Router& router, const ServiceContext& context);
void register_provider_routes(Router& router, const ServiceContext& context);
// Checking a provider's address and key, and finding the model servers on this machine.
void register_provider_check_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service::models
