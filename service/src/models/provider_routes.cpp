/*
 * Serves the provider list, create, update and delete endpoints over a ProviderStore. Create and
 * update both read the body through read_changes, which records the first invalid field on Fields,
 * so the handler returns that error before touching the store. The store's outcomes then become
 * 404 for a missing provider and 400 for a duplicate identifier.
 */
#include "ai/vendor.hpp"
#include "core/fields.hpp"
#include "models/models_routes.hpp"
#include "models/provider_store.hpp"
#include "records/flag_field.hpp"
#include "records/iso_time.hpp"
#include "records/text_rules.hpp"

namespace tessaro::service::models {
namespace {

using nlohmann::json;
using Store = std::shared_ptr<ProviderStore>;

constexpr const char* kAbsent = "提供商不存在";
constexpr const char* kDuplicate = "已有相同标识的提供商";
constexpr size_t kMaxIdentifier = 64;
constexpr size_t kMaxName = 100;
constexpr size_t kMaxShortText = 200;
constexpr size_t kMaxCredential = 4096;
constexpr size_t kMaxUrl = 2048;
// A 2 MB image grows by four thirds in base64, to about 2,796,000 characters plus the data URL
// prefix, which is under this 3,145,728 limit.
constexpr size_t kMaxIconBytes = 3 * 1024 * 1024;  // a 2 MB SVG as a base64 data URL

std::optional<std::string> url_problem(std::string_view url) {
  if (url.empty()) return std::nullopt;
  const bool web = url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
  if (!web || url.size() > kMaxUrl || url.find_first_of(" \t\r\n") != std::string_view::npos) {
    return "Base URL（baseurl）必须是 http:// 或 https:// 开头的地址";
  }
  return std::nullopt;
}

// Reads every provider field that is present and checks it; `creating` makes the identifier
// and the name required.
ProviderChanges read_changes(Fields& in, const json& body, bool creating) {
  ProviderChanges c;
  if (creating) {
    c.provider = in.text("provider", "提供商标识");
    c.name = in.text("provider_name", "展示名称");
  } else {
    c.provider = in.optional_text("provider", "提供商标识");
    c.name = in.optional_text("provider_name", "展示名称");
  }
  c.key = in.optional_text("key", "API Key");
  c.secret = in.optional_text("secret", "Secret");
  c.baseurl = in.optional_text("baseurl", "Base URL");
  c.organization = in.optional_text("organization", "组织");
  c.project = in.optional_text("project", "项目");
  c.content_array = records::optional_bit(in, body, "IsContentArray", "支持内容数组格式");
  c.icon = in.optional_text("provider_icon", "提供商图标");
  // Read errors, such as a missing required field or a wrong type, stop here, before the rules
  // below look at the values.
  if (!in.ok()) return c;

  std::optional<std::string> problem;
  // Keeps only the first problem, so the reply names the earliest failing field in the order of
  // the checks below.
  const auto check = [&](std::optional<std::string> found) {
    if (!problem) problem = std::move(found);
  };
  if (c.provider) check(records::name_problem(*c.provider, "提供商标识", kMaxIdentifier));
  if (c.name) check(records::name_problem(*c.name, "展示名称", kMaxName));
  if (c.key) check(records::length_problem(*c.key, "API Key", kMaxCredential));
  if (c.secret) check(records::length_problem(*c.secret, "Secret", kMaxCredential));
  if (c.baseurl) check(url_problem(*c.baseurl));
  if (c.organization) check(records::length_problem(*c.organization, "组织", kMaxShortText));
  if (c.project) check(records::length_problem(*c.project, "项目", kMaxShortText));
  if (c.icon) check(records::image_problem(*c.icon, "提供商图标", kMaxIconBytes));
  // These three travel as request headers to the vendor: a line break would end the header.
  const auto header = [&](const std::optional<std::string>& value, const char* label) {
    if (value && !ai::is_header_safe(*value)) {
      check(std::string(label) + "不能包含换行或其他控制字符");
    }
  };
  // The header rule runs after the length rules, so a key that is too long and also contains a
  // line break is reported for its length.
  header(c.key, "API Key");
  header(c.organization, "组织");
  header(c.project, "项目");
  // Only fields present in the body were checked above. A problem is handed to Fields, so the
  // caller sees it through in.ok().
  if (problem) in.reject(*problem);
  return c;
}

json provider_json(const Provider& p) {
  return {{"provider_id", p.id},
          {"provider", p.provider},
          {"provider_name", p.name},
          {"key", p.key},
          {"secret", p.secret},
          {"baseurl", p.baseurl},
          {"base_url", p.baseurl},  // the model detail panel reads this spelling
          {"organization", p.organization},
          {"project", p.project},
          {"IsContentArray", p.content_array ? 1 : 0},
          {"provider_icon", p.icon},
          {"description", p.description},
          {"created_time", records::iso_time(p.created_at)}};
}

Reply list(const Store& store, const Call& call) {
  json providers = json::array();
  for (const Provider& p : store->list(call.user())) providers.push_back(provider_json(p));
  return Reply::ok({{"Providers", std::move(providers)}});
}

Reply create(const Store& store, const Call& call) {
  Fields in(call.body);
  const ProviderChanges c = read_changes(in, call.body, true);
  if (!in.ok()) return in.error();
  Provider p;
  // The dereference holds here: with creating set, in.ok() passing means provider and
  // provider_name were both present.
  p.provider = *c.provider;
  p.name = *c.name;
  p.key = c.key.value_or("");
  p.secret = c.secret.value_or("");
  p.baseurl = c.baseurl.value_or("");
  p.organization = c.organization.value_or("");
  p.project = c.project.value_or("");
  // A provider uses the content-array format unless the body says otherwise.
  p.content_array = c.content_array.value_or(true);
  p.icon = c.icon.value_or("");
  const ProviderCreated created = store->create(call.user(), p, call.now_seconds());
  if (created.outcome == ProviderWrite::duplicate_identifier) return Reply::fail(400, kDuplicate);
  return Reply::ok({{"provider_id", created.id}}, "提供商创建成功");
}

Reply update(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("provider_id", "提供商编号");
  const ProviderChanges c = read_changes(in, call.body, false);
  if (!in.ok()) return in.error();
  // The switch covers all three outcomes; done breaks out to the success reply.
  switch (store->update(call.user(), id, c)) {
    case ProviderWrite::absent:
      return Reply::fail(404, kAbsent);
    case ProviderWrite::duplicate_identifier:
      return Reply::fail(400, kDuplicate);
    case ProviderWrite::done:
      break;
  }
  return Reply::ok({{"provider_id", id}}, "提供商更新成功");
}

Reply remove(const Store& store, const Call& call) {
  Fields in(call.body);
  const int64_t id = in.integer("provider_id", "提供商编号");
  if (!in.ok()) return in.error();
  if (!store->remove(call.user(), id)) return Reply::fail(404, kAbsent);
  return Reply::ok({{"provider_id", id}}, "提供商删除成功");
}

}  // namespace

void register_provider_routes(Router& router, const ServiceContext& context) {
  const Store& store = context.stores.providers;
  // route copies the shared store pointer and the handler into each registered lambda, so the
  // handlers keep the store alive after registration returns.
  const auto route = [&](const char* name, Reply (*handler)(const Store&, const Call&)) {
    router.post(std::string("/api/vip/lumo_chat/") + name,
                [store, handler](const Call& call) { return handler(store, call); });
  };
  route("get_provider_list", list);
  route("create_provider", create);
  route("update_provider", update);
  route("delete_provider", remove);
}

}  // namespace tessaro::service::models
