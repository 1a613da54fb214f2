#pragma once

#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::conversations {

// Conversations under /api/vip/lumo_chat/: create, list, messages, rename, model, favourite,
// collapse, delete.
void register_conversation_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service::conversations
