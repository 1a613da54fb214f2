/*
 * Serves the two model type endpoints: listing the types a user sees, and adding a type of the
 * user's own. Both handlers use the shared ModelTypeStore captured at registration. Create reads
 * the body through Fields and checks lengths and the icon before it calls the store. The store
 * answers nullopt for a duplicate value, which create turns into a 400 error.
 */
#include "core/fields.hpp"
#include "models/model_type_store.hpp"
#include "models/models_routes.hpp"
#include "records/text_rules.hpp"

namespace tessaro::service::models {
namespace {

using nlohmann::json;
using Store = std::shared_ptr<ModelTypeStore>;

constexpr size_t kMaxName = 100;
constexpr size_t kMaxDescription = 1000;
// Icons arrive as base64 data URLs, which are about four thirds the size of the image. A 200 KB
// icon becomes roughly 273,000 characters, which is under this 409,600 limit.
constexpr size_t kMaxIconBytes = 400 * 1024;  // the page keeps icons under 200 KB

json type_json(const ModelType& t) {
  return {{"type_id", t.id},       {"type_name", t.name},
          {"type_value", t.value}, {"description", t.description},
          {"model_icon", t.icon},  {"default_provider", t.default_provider}};
}

Reply list(const Store& store, const Call& call) {
  json types = json::array();
  for (const ModelType& t : store->list(call.user())) types.push_back(type_json(t));
  return Reply::ok({{"ModelTypes", std::move(types)}});
}

Reply create(const Store& store, const Call& call) {
  Fields in(call.body);
  ModelType type;
  type.name = in.text("type_name", "类型名称");
  type.value = in.text("type_value", "类型值");
  type.description = in.optional_text("description", "描述").value_or("");
  type.icon = in.optional_text("model_icon", "图标").value_or("");
  type.default_provider = in.optional_text("default_provider", "默认提供商").value_or("");
  // Missing or mistyped fields are reported here, before any length rule runs on values that may
  // be absent.
  if (!in.ok()) return in.error();
  // The rules run in this order, and the first problem found is the one reported.
  for (auto problem : {records::name_problem(type.name, "类型名称", kMaxName),
                       records::name_problem(type.value, "类型值", kMaxName),
                       records::length_problem(type.description, "描述", kMaxDescription),
                       records::length_problem(type.default_provider, "默认提供商", kMaxName),
                       records::image_problem(type.icon, "图标", kMaxIconBytes)}) {
    if (problem) return Reply::fail(400, *problem);
  }
  const auto id = store->create(call.user(), type, call.now_seconds());
  if (!id) return Reply::fail(400, "已有相同类型值的模型类型");
  return Reply::ok({{"TypeId", *id}}, "模型类型创建成功");
}

}  // namespace

void register_model_type_routes(Router& router, const ServiceContext& context) {
  const Store& store = context.stores.model_types;
  // Capturing store by copy copies the shared_ptr, so each route keeps the store alive after
  // registration returns.
  router.post("/api/vip/lumo_chat/get_model_type_list",
              [store](const Call& call) { return list(store, call); });
  router.post("/api/vip/lumo_chat/create_model_type",
              [store](const Call& call) { return create(store, call); });
}

}  // namespace tessaro::service::models
