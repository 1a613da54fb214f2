// Checking a provider before it is used: its address and key (with the models it offers), and
// the model servers running on this machine. The page cannot reach vendors itself.
#include <memory>

#include "ai/connection_check.hpp"
#include "ai/local_model_servers.hpp"
#include "ai/vendor_access.hpp"
#include "core/fields.hpp"
#include "models/models_routes.hpp"
#include "models/provider_store.hpp"

namespace tessaro::service::models {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kAbsent = "提供商不存在";
constexpr size_t kMaxUrl = 2048;
constexpr size_t kMaxCredential = 4096;

// A person waits for the answer with the dialog open: a vendor that says nothing in 15 s is
// reported as timed out rather than kept waiting for.
constexpr ai::CheckTimeouts kCheckTimeouts{5000ms, 15000ms};
// A local server answers at once or is not running.
constexpr ai::CheckTimeouts kProbeTimeouts{800ms, 2500ms};

struct Services {
  std::shared_ptr<ProviderStore> store;
  std::shared_ptr<ai::VendorGate> gate;
  bool private_allowed = false;
};

json check_json(const ai::ConnectionCheck& check) {
  json models = json::array();
  for (const std::string& id : check.models) models.push_back({{"id", id}});
  return {{"Works", check.outcome == ai::ConnectionCheck::Outcome::works},
          {"Outcome", ai::outcome_name(check.outcome)},
          {"Models", std::move(models)}};
}

// The endpoint to check: a stored provider (by provider_id), with any of baseurl, key,
// organization and project given in the body taking the place of the stored value, so the
// form can be checked before it is saved.
Reply check_provider(const Services& services, const Call& call) {
  Fields in(call.body);
  const auto id = in.optional_integer("provider_id", "提供商编号");
  const auto baseurl = in.optional_text("baseurl", "Base URL");
  const auto key = in.optional_text("key", "API Key");
  const auto organization = in.optional_text("organization", "组织");
  const auto project = in.optional_text("project", "项目");
  if (!in.ok()) return in.error();

  ai::VendorEndpoint endpoint;
  if (id) {
    std::optional<Provider> found;
    for (Provider& p : services.store->list(call.user())) {
      if (p.id == *id) found = std::move(p);
    }
    if (!found) return Reply::fail(404, kAbsent);
    endpoint.base_url = found->baseurl;
    endpoint.api_key = found->key;
    endpoint.organization = found->organization;
    endpoint.project = found->project;
  }
  if (baseurl) endpoint.base_url = *baseurl;
  if (key) endpoint.api_key = *key;
  if (organization) endpoint.organization = *organization;
  if (project) endpoint.project = *project;

  const std::string& url = endpoint.base_url;
  if (!url.empty() &&
      (url.size() > kMaxUrl || (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) ||
       url.find_first_of(" \t\r\n") != std::string::npos)) {
    return Reply::fail(400, "Base URL（baseurl）必须是 http:// 或 https:// 开头的地址");
  }
  if (endpoint.api_key.size() > kMaxCredential) {
    return Reply::fail(400, "API Key 过长");
  }
  endpoint.private_network_allowed = services.private_allowed;

  const ai::VendorAccess access{services.gate, call.user(), services.private_allowed};
  const auto outcome = ai::through_gate<ai::ConnectionCheck>(
      access, [&] { return ai::check_connection(endpoint, kCheckTimeouts); });
  const ai::ConnectionCheck check = std::holds_alternative<ai::ConnectionCheck>(outcome)
                                        ? std::get<ai::ConnectionCheck>(outcome)
                                        : ai::judge_failure(std::get<ai::VendorError>(outcome));
  return Reply::ok(check_json(check), check.sentence);
}

// The standalone service refuses loopback vendors unless its operator allows them, so it does
// not probe them either: the list comes back unprobed, with the reason.
Reply detect_local(const Services& services, const Call& call) {
  json servers = json::array();
  if (!services.private_allowed) {
    for (const ai::LocalServer& server : ai::local_model_servers()) {
      servers.push_back({{"name", server.name},
                         {"baseurl", server.baseurl},
                         {"answered", false},
                         {"model_count", 0}});
    }
    return Reply::ok({{"Probed", false}, {"Servers", std::move(servers)}},
                     "本服务不允许连接本机地址，未检测本机的模型服务");
  }
  std::vector<ai::LocalServerProbe> probes;
  const auto refusal = services.gate->run(call.user(), [&] {
    probes = ai::probe_local_servers(ai::local_model_servers(), kProbeTimeouts);
  });
  if (refusal) return Reply::fail(429, ai::describe(*refusal, services.gate->limits()));
  for (const ai::LocalServerProbe& probe : probes) {
    servers.push_back({{"name", probe.server.name},
                       {"baseurl", probe.server.baseurl},
                       {"answered", probe.answered},
                       {"model_count", probe.model_count}});
  }
  return Reply::ok({{"Probed", true}, {"Servers", std::move(servers)}});
}

}  // namespace

void register_provider_check_routes(Router& router, const ServiceContext& context) {
  Services services;
  services.store = context.stores.providers;
  services.gate = context.vendor_gate;
  services.private_allowed = context.config.allow_private_vendors;
  router.post("/api/vip/lumo_chat/check_provider",
              [services](const Call& call) { return check_provider(services, call); });
  router.post("/api/vip/lumo_chat/detect_local_providers",
              [services](const Call& call) { return detect_local(services, call); });
}

}  // namespace tessaro::service::models
