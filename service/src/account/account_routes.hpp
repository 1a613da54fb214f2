#pragma once

#include <memory>

#include "account/account_store.hpp"
#include "core/context.hpp"
#include "core/router.hpp"

namespace tessaro::service::account {

// Sign-in: captcha challenge, code request, login.
void register_signin_routes(Router& router, const ServiceContext& context,
                            std::shared_ptr<AccountStore> store);
// Profile reads and edits, logout.
void register_profile_routes(Router& router, const ServiceContext& context,
                             std::shared_ptr<AccountStore> store);
// The family's entry: both of the above on one store.
void register_account_routes(Router& router, const ServiceContext& context);

}  // namespace tessaro::service::account
