/*
 * Registers the six model endpoints as POST routes, all bound to the shared model store. Each
 * handler reads its JSON body through Fields, which holds a field problem for in.error() to
 * return, then calls the store for the calling user and maps the outcome to a reply: 404 for an
 * absent model, 400 for a duplicate label, otherwise an ok reply echoing the model id.
 */
#include "core/fields.hpp"
#include "models/model_store.hpp"
#include "models/models_routes.hpp"
#include "records/iso_time.hpp"
#include "records/text_rules.hpp"

namespace tessaro::service::models {
namespace {

using nlohmann::json;
using Store = std::shared_ptr<ModelStore>;

constexpr const char* kAbsent = "模型不存在";
constexpr const char* kDuplicate = "已有同名模型，请换一个模型名称";
// Limit passed to name_problem for each of the four fields.
constexpr size_t kMaxText = 200;

// The four fields of a create or update, all required and non-empty.
std::optional<ModelFields> read_fields(Fields& in) {
  ModelFields f{in.text("model_label", "模型名称"), in.text("model_value", "模型值"),
                in.text("model_type", "模型类型"), in.text("model_provider", "提供商")};
  if (!in.ok()) return std::nullopt;
  for (auto [text, label] : {std::pair{&f.label, "模型名称"}, std::pair{&f.value, "模型值"},
                             std::pair{&f.type, "模型类型"}, std::pair{&f.provider, "提供商"}}) {
    if (auto problem = records::name_problem(*text, label, kMaxText)) {
      in.reject(*problem);
      return std::nullopt;
    }
  }
  return f;
}

json model_json(const Model& m) {
  return {{"model_id", m.id},
          {"model_label", m.fields.label},
          {"model_value", m.fields.value},
          {"model_type", m.fields.type},
          {"model_provider", m.fields.provider},
          {"provider_name", m.provider_name},
          {"provider_icon", m.provider_icon},
          {"is_valid", m.valid ? 1 : 0},
          {"created_time", records::iso_time(m.created_at)}};
}

Reply list(const Store& store, const Call& call) {
  json models = json::array();
  for (const Model& m : store->list(call.user())) models.push_back(model_json(m));
  return Reply::ok({{"Models", std::move(models)}});
}

Reply create(const Store& store, const Call& call) {
  Fields in(call.body);
  const auto fields = read_fields(in);
  if (!fields) return in.error();
  const ModelCreated created = store->create(call.user(), *fields, call.now_seconds());
  if (created.outcome == ModelWrite::duplicate_label) return Reply::fail(400, kDuplicate);
  return Reply::ok({{"model_id", created.id}}, "模型创建成功");
}

Reply update(const Store& store, const Call& call) {
  Fields in(call.body);
  // A missing or bad id is not checked here: the ok() check inside read_fields also sees it and
  // returns nullopt.
  const int64_t id = in.integer("model_id", "模型编号");
  const auto fields = read_fields(in);
  if (!fields) return in.error();
  switch (store->update(call.user(), id, *fields)) {
    case ModelWrite::absent:
      return Reply::fail(404, kAbsent);
    case ModelWrite::duplicate_label:
      return Reply::fail(400, kDuplicate);
    case ModelWrite::done:
      break;
  }
  return Reply::ok({{"model_id", id}}, "模型更新成功");
}

Reply remove(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("model_id", "模型编号");
  if (!in.ok()) return in.error();
  if (!store->remove(call.user(), id)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"model_id", id}}, "模型已删除");
}

// Instantiated once per state so each route still gets a plain function pointer; the reply echoes
// is_valid as 1 or 0, as model_json does.
template <bool valid>
Reply set_valid(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("model_id", "模型编号");
  if (!in.ok()) return in.error();
  if (!store->set_valid(call.user(), id, valid)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"model_id", id}, {"is_valid", valid ? 1 : 0}},
                   valid ? "模型已启用" : "模型已禁用");
}

}  // namespace

// Each route is "/api/vip/lumo_chat/" plus its name, for example
// "/api/vip/lumo_chat/create_model".
void register_model_routes(Router& router, const ServiceContext& context) {
  const Store& store = context.stores.models;
  // route captures by reference and is used only while registering; the handler lambda copies the
  // store pointer, so each route keeps the store alive on its own.
  const auto route = [&](const char* name, Reply (*handler)(const Store&, const Call&)) {
    router.post(std::string("/api/vip/lumo_chat/") + name,
                [store, handler](const Call& call) { return handler(store, call); });
  };
  route("get_model_list", list);
  route("create_model", create);
  route("update_model", update);
  route("delete_model", remove);
  route("enable_model", set_valid<true>);
  route("disable_model", set_valid<false>);
}

}  // namespace tessaro::service::models
