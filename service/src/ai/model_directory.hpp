#pragma once

// How the AI family finds, among the user's own models, the one a request names and the
// provider that reaches it. Implemented over the models and providers families' stores.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "ai/vendor.hpp"

namespace tessaro::service::models {
class ModelStore;
}

namespace tessaro::service::ai {

// A model ready to call: the vendor's name for it and where and how to reach it.
struct ModelRoute {
  std::string label;         // the user's label for the model
  std::string vendor_model;  // the model name the vendor expects
  VendorEndpoint endpoint;
};

enum class ModelProblem {
  no_model,        // the user has no model with that label
  model_disabled,  // it exists but is switched off
  no_provider,     // it names no provider of the user (none, or one since deleted)
};

class ModelDirectory {
 public:
  virtual ~ModelDirectory() = default;

  // The user's model with that label and its provider (key decrypted).
  virtual std::variant<ModelRoute, ModelProblem> chat_model(int64_t user_id,
                                                            const std::string& label) = 0;

  // The user's enabled model of type "embedding" with a usable provider, if there is one.
  virtual std::optional<ModelRoute> embedding_model(int64_t user_id) = 0;

  // The user's default chat model: the oldest enabled model that is not an embedding model
  // and has a provider. no_model when the user has no enabled chat model, no_provider when
  // none of them has a provider.
  virtual std::variant<ModelRoute, ModelProblem> default_chat_model(int64_t user_id) = 0;
};

// The model for a request that names a model only as a hint (the editor's assistant): the
// user's model with that label when it can be used, else the user's default chat model.
std::variant<ModelRoute, ModelProblem> hinted_chat_model(ModelDirectory& directory, int64_t user_id,
                                                         const std::string& label);

// The problem as the user reads it, naming the model.
std::string describe(ModelProblem problem, const std::string& label);

// The directory over the user's model and provider records (see models/).
std::unique_ptr<ModelDirectory> make_store_model_directory(
    std::shared_ptr<models::ModelStore> store);

}  // namespace tessaro::service::ai
