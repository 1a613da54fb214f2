#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::ai {

// /api/vip/ai/chats (the chat call of the conversation view) and /api/vip/ai/query.
void register_ai_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service::ai
