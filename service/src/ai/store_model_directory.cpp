// The model directory over the models family's store: a model is usable when it is enabled
// and names a provider record of the same user.
#include "ai/model_directory.hpp"
#include "models/model_store.hpp"

namespace tessaro::service::ai {
namespace {

// The type value that marks a model as an embedding model rather than a chat model.
constexpr const char* kEmbeddingType = "embedding";

// The vendor model name falls back to the label when the value is empty: a label "gpt" with an
// empty value sends "gpt". Callers must have checked that a provider is present before calling,
// since it is dereferenced.
ModelRoute route_of(const models::ModelWithProvider& found) {
  ModelRoute route;
  route.label = found.model.fields.label;
  route.vendor_model = found.model.fields.value;
  if (route.vendor_model.empty()) route.vendor_model = found.model.fields.label;
  const models::Provider& provider = *found.provider;
  // The provider's `secret` has no place in an OpenAI-compatible request and is not sent.
  route.endpoint.base_url = provider.baseurl;
  route.endpoint.api_key = provider.key;
  route.endpoint.organization = provider.organization;
  route.endpoint.project = provider.project;
  route.endpoint.content_array = provider.content_array;
  return route;
}

class StoreModelDirectory final : public ModelDirectory {
 public:
  explicit StoreModelDirectory(std::shared_ptr<models::ModelStore> store)
      : m_store(std::move(store)) {}

  std::variant<ModelRoute, ModelProblem> chat_model(int64_t user_id,
                                                    const std::string& label) override {
    // The order of the checks decides which problem is reported: a missing model first, then a
    // disabled one, then one without a provider.
    const auto found = m_store->find_by_label(user_id, label);
    if (!found) return ModelProblem::no_model;
    if (!found->model.valid) return ModelProblem::model_disabled;
    if (!found->provider) return ModelProblem::no_provider;
    return route_of(*found);
  }

  // Returns the first enabled non-embedding model in list order that has a provider, fetched again
  // by label to get that provider. It reports no_provider when enabled chat models exist but none
  // has a provider, and no_model otherwise.
  std::variant<ModelRoute, ModelProblem> default_chat_model(int64_t user_id) override {
    bool any_chat_model = false;
    for (const models::Model& model : m_store->list(user_id)) {
      if (!model.valid || model.fields.type == kEmbeddingType) continue;
      any_chat_model = true;
      const auto found = m_store->find_by_label(user_id, model.fields.label);
      if (found && found->model.valid && found->provider) return route_of(*found);
    }
    return any_chat_model ? ModelProblem::no_provider : ModelProblem::no_model;
  }

  // Returns nullopt when there is no enabled embedding model or it has no provider; the search
  // then uses text matching.
  std::optional<ModelRoute> embedding_model(int64_t user_id) override {
    const auto found = m_store->find_enabled_of_type(user_id, kEmbeddingType);
    if (!found || !found->provider) return std::nullopt;
    return route_of(*found);
  }

 private:
  std::shared_ptr<models::ModelStore> m_store;
};

}  // namespace

// The directory shares ownership of the model store.
std::unique_ptr<ModelDirectory> make_store_model_directory(
    std::shared_ptr<models::ModelStore> store) {
  return std::make_unique<StoreModelDirectory>(std::move(store));
}

}  // namespace tessaro::service::ai
