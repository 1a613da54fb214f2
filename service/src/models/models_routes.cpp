/*
 * Registers every models-family route group on the router, each group taking the same service
 * context.
 */
#include "models/models_routes.hpp"

namespace tessaro::service::models {

void register_models_routes(Router& router, const ServiceContext& context) {
  register_provider_routes(router, context);
  register_provider_check_routes(router, context);
  register_model_type_routes(router, context);
  register_model_routes(router, context);
}

}  // namespace tessaro::service::models
