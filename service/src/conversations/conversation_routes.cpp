/*
 * Registers the conversation endpoints as POST routes, each a small handler. A handler reads body
 * fields with Fields, checks text limits with the records helpers, calls one ConversationStore
 * method for the calling user and answers with a Reply. Field errors come back as the Fields error
 * and limit problems as 400. A store call that finds nothing gives 404, with the same message
 * whether the id is missing or belongs to someone else. Each route's lambda holds its own copy of
 * the shared store pointer, which keeps the store alive while the router holds the handler.
 */
#include "conversations/conversation_routes.hpp"

#include "conversations/conversation_json.hpp"
#include "conversations/conversation_store.hpp"
#include "conversations/message_list_text.hpp"
#include "conversations/summary_list_text.hpp"
#include "core/fields.hpp"
#include "records/flag_field.hpp"
#include "records/text_rules.hpp"

namespace tessaro::service::conversations {
namespace {

using nlohmann::json;

constexpr size_t kMaxTitleCharacters = 200;
constexpr size_t kMaxModelTextCharacters = 200;
constexpr const char* kAbsent = "对话不存在";  // also for another user's: ids cannot be probed

using Store = std::shared_ptr<ConversationStore>;

// All fields are read before in.ok() is checked; then the title limit, then chat_content, but only
// when present and not null. A bad record rejects the request before anything is written. A
// missing is_open or is_favorite means false, and the model is the NewConversation default.
Reply add_chat(const Store& store, const Call& call) {
  Fields in(call.body);
  const std::string title = in.text("chat_title", "对话标题");
  const auto open = records::optional_bit(in, call.body, "is_open", "是否打开");
  const auto favorite = records::optional_bit(in, call.body, "is_favorite", "是否收藏");
  if (!in.ok()) return in.error();
  if (auto problem = records::name_problem(title, "对话标题", kMaxTitleCharacters)) {
    return Reply::fail(400, *problem);
  }
  InitialMessages initial;
  if (auto content = call.body.find("chat_content");
      content != call.body.end() && !content->is_null()) {
    initial = initial_messages(*content);
    if (initial.problem) return Reply::fail(400, *initial.problem);
  }
  NewConversation conversation;
  conversation.title = title;
  conversation.open = open.value_or(false);
  conversation.favorite = favorite.value_or(false);
  const int64_t id = store->create(call.user(), conversation, initial.messages, call.now_seconds());
  return Reply::ok({{"chat_id", id}}, "对话已创建");
}

// member names the list in the written envelope, "Chats" or "FavoriteChats".
Reply list(const Store& store, const Call& call, ConversationList which, const char* member) {
  return Reply::ok_written(summary_list_envelope(store->list(call.user(), which), member));
}

// Without `limit` and `before_idx`, all messages in the reply it always had; with either, a
// page of the newest ones (before position `before_idx`) and the conversation's message_count,
// so that a long conversation can be shown from its end before the rest is read.
Reply messages(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  const auto limit = in.optional_integer("limit", "每页条数");
  const auto before = in.optional_integer("before_idx", "起始位置");
  // Each check runs only while in.ok(), so the first problem is the one reported. A limit of 0 is
  // rejected, but a before_idx of 0 is accepted.
  if (in.ok() && limit && *limit < 1) in.reject("每页条数（limit）必须是正整数");
  if (in.ok() && before && *before < 0) in.reject("起始位置（before_idx）不能小于 0");
  if (!in.ok()) return in.error();
  std::optional<MessagePage> page;
  // Either field alone turns paging on. With only before_idx, count stays absent and every message
  // before that position is read. page.has_value() makes the envelope include message_count.
  if (limit || before) {
    page = MessagePage{limit ? std::optional<size_t>(static_cast<size_t>(*limit)) : std::nullopt,
                       before};
  }
  // nullopt covers both an absent conversation and another user's.
  const auto opened = store->open(call.user(), chat_id, page);
  if (!opened) return Reply::fail(404, kAbsent);
  return Reply::ok_written(message_list_envelope(*opened, page.has_value()));
}

Reply remove(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  if (!in.ok()) return in.error();
  if (!store->remove(call.user(), chat_id)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"chat_id", chat_id}}, "会话已删除");
}

Reply rename(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  const std::string title = in.text("chat_title", "对话标题");
  if (!in.ok()) return in.error();
  // A new title has the same rules and limit as at creation.
  if (auto problem = records::name_problem(title, "对话标题", kMaxTitleCharacters)) {
    return Reply::fail(400, *problem);
  }
  if (!store->rename(call.user(), chat_id, title)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"chat_id", chat_id}}, "重命名成功");
}

Reply set_model(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  const std::string name = in.text("model_name", "模型名称");
  const std::string type = in.text("model_type", "模型类型");
  if (!in.ok()) return in.error();
  // The label is checked with name_problem and the type with length_problem, both at 200
  // characters.
  if (auto problem = records::name_problem(name, "模型名称", kMaxModelTextCharacters)) {
    return Reply::fail(400, *problem);
  }
  if (auto problem = records::length_problem(type, "模型类型", kMaxModelTextCharacters)) {
    return Reply::fail(400, *problem);
  }
  if (!store->set_model(call.user(), chat_id, name, type)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"chat_id", chat_id}}, "模型已更新");
}

Reply set_favorite(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t chat_id = in.integer("chat_id", "对话编号");
  // is_favorite is required here. now is passed on so favourites can be listed by the time they
  // were favourited.
  const bool favorite = records::bit(in, call.body, "is_favorite", "是否收藏");
  if (!in.ok()) return in.error();
  if (!store->set_favorite(call.user(), chat_id, favorite, call.now_seconds())) {
    return Reply::fail(404, kAbsent);
  }
  return Reply::ok({{"chat_id", chat_id}}, favorite ? "已收藏" : "已取消收藏");
}

Reply collapse(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t message_id = in.integer("message_id", "消息编号");
  const auto collapsed = in.optional_flag("is_collapse", "是否折叠");
  // An absent flag is reported with its own message, and past this check collapsed always holds a
  // value.
  if (in.ok() && !collapsed) in.reject("缺少是否折叠（is_collapse）");
  if (!in.ok()) return in.error();
  if (!store->set_collapsed(call.user(), message_id, *collapsed)) {
    return Reply::fail(404, "消息不存在");
  }
  // The reply echoes the new state, so the client need not read the message again.
  return Reply::ok({{"message_id", message_id}, {"is_collapse", *collapsed}});
}

}  // namespace

// route joins base and name. Its [&] capture is used only during registration, while each
// registered lambda captures store and handler by value. The two list routes wrap list with a
// fixed ConversationList and member.
void register_conversation_routes(Router& router, const ServiceContext& context) {
  const Store& store = context.stores.conversations;
  const std::string base = "/api/vip/lumo_chat/";
  const auto route = [&](const char* name, auto handler) {
    router.post(base + name, [store, handler](const Call& call) { return handler(store, call); });
  };
  route("add_chat", add_chat);
  route("get_chat_history",
        [](const Store& s, const Call& c) { return list(s, c, ConversationList::all, "Chats"); });
  route("get_favorite_chats", [](const Store& s, const Call& c) {
    return list(s, c, ConversationList::favorites, "FavoriteChats");
  });
  route("get_chat_messages_html_by_id", messages);
  route("delete_chat_history", remove);
  route("rename_chat", rename);
  route("update_chat_model", set_model);
  route("set_favorite_by_chat_id", set_favorite);
  route("collapse_message", collapse);
}

}  // namespace tessaro::service::conversations
