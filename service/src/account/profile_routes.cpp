/*
 * Registers the profile routes: one reads the profile, three each edit a single field, and one
 * handles logout. Every handler acts for call.user(), and all of them share the one AccountStore
 * passed in. register_account_routes puts the sign-in routes and these routes on the same store,
 * so a session opened by login is the one these routes see.
 */
#include "account/account_routes.hpp"
#include "account/profile_rules.hpp"
#include "account/session_token.hpp"
#include "core/auth.hpp"
#include "core/fields.hpp"

namespace tessaro::service::account {
namespace {

using Rule = std::optional<std::string> (*)(std::string_view);

// One handler shape for the three single-field edits: read the field, check it, store it.
Handler field_update(std::shared_ptr<AccountStore> store, const char* member, const char* label,
                     ProfileField field, Rule rule, std::string done) {
  // The lambda captures the store, the labels, the rule and the reply text by value, so the
  // handler does not depend on the arguments of field_update. The field is read first. A missing
  // or unreadable field returns the error from Fields before the rule runs, and the rule's refusal
  // returns 400 before anything is stored.
  return [=](const Call& call) {
    Fields in(call.body);
    const std::string value = in.text(member, label);
    if (!in.ok()) return in.error();
    if (auto problem = rule(value)) return Reply::fail(400, *problem);
    // A false result from update_profile means the user no longer exists, and that is answered
    // with 404.
    if (!store->update_profile(call.user(), field, value)) return Reply::fail(404, "用户不存在");
    return Reply::ok({}, done);
  };
}

}  // namespace

void register_profile_routes(Router& router, const ServiceContext&,
                             std::shared_ptr<AccountStore> store) {
  router.post("/api/vip/user_profile", [store](const Call& call) {
    const auto user = store->profile(call.user());
    if (!user) return Reply::fail(404, "用户不存在");
    return Reply::ok({{"UserProfile",
                       {{"userid", user->id},
                        {"phone", user->phone},
                        {"nickname", user->nickname},
                        {"name", user->name},
                        {"email", user->email},
                        {"avatar", user->avatar}}}});
  });
  router.post("/api/vip/update_nickname",
              field_update(store, "newNickname", "昵称", ProfileField::nickname, nickname_problem,
                           "昵称已更新"));
  router.post("/api/vip/update_email",
              field_update(store, "newEmail", "电子邮件", ProfileField::email, email_problem,
                           "电子邮件已更新"));
  router.post(
      "/api/vip/update_avatar",
      field_update(store, "newAvatar", "头像", ProfileField::avatar, avatar_problem, "头像已更新"));
  // Logout always replies with success, whether or not revoke found a session, so repeating a
  // logout does no harm.
  router.post("/api/vip/logout", [store](const Call& call) {
    // Authentication already found this token; it is revoked whatever else happens.
    if (auto token = bearer_token(call.request)) store->revoke(session_token_hash(*token));
    return Reply::ok({}, "退出登录成功");
  });
}

void register_account_routes(Router& router, const ServiceContext& context) {
  // Both route families get the same shared store, not separate copies.
  const std::shared_ptr<AccountStore>& store = context.stores.accounts;
  register_signin_routes(router, context, store);
  register_profile_routes(router, context, store);
}

}  // namespace tessaro::service::account
