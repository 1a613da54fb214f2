#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/provider_store.hpp"
#include "storage/database.hpp"

namespace tessaro::service::models {

struct ModelFields {
  std::string label;     // shown in the chat's model picker; unique per user
  std::string value;     // the vendor's model name
  std::string type;      // a model type value
  std::string provider;  // a provider identifier of the same user
};

struct Model {
  int64_t id = 0;
  ModelFields fields;
  bool valid = true;
  int64_t created_at = 0;
  // Of the user's provider whose identifier the model names; empty when there is none.
  std::string provider_name;
  std::string provider_icon;
};

// A model with the provider that reaches it (credentials in clear), for calling the vendor.
struct ModelWithProvider {
  Model model;
  std::optional<Provider> provider;  // nullopt when the model names no provider of the user
};

enum class ModelWrite { done, absent, duplicate_label };

struct ModelCreated {
  ModelWrite outcome = ModelWrite::done;
  int64_t id = 0;  // set when done
};

// The user's models. Every function is one transaction; another user's model is treated
// exactly like an absent one.
class ModelStore {
 public:
  virtual ~ModelStore() = default;

  // The user's models in creation order, disabled ones included, with their provider's name
  // and icon.
  virtual std::vector<Model> list(int64_t user_id) = 0;
  // Refused (duplicate_label) when the user has a model with that label.
  virtual ModelCreated create(int64_t user_id, const ModelFields& fields, int64_t now) = 0;
  virtual ModelWrite update(int64_t user_id, int64_t model_id, const ModelFields& fields) = 0;
  virtual bool remove(int64_t user_id, int64_t model_id) = 0;
  // Enables or disables; false when absent.
  virtual bool set_valid(int64_t user_id, int64_t model_id, bool valid) = 0;

  // The user's model with that label, enabled or not (check model.valid), with its provider.
  virtual std::optional<ModelWithProvider> find_by_label(int64_t user_id,
                                                         const std::string& label) = 0;
  // The user's enabled model with that label and its provider; nullopt when there is none.
  std::optional<ModelWithProvider> find_enabled_by_label(int64_t user_id,
                                                         const std::string& label) {
    auto found = find_by_label(user_id, label);
    if (!found || !found->model.valid) return std::nullopt;
    return found;
  }
  // The user's oldest enabled model of that type (e.g. "embedding") with its provider.
  virtual std::optional<ModelWithProvider> find_enabled_of_type(int64_t user_id,
                                                                const std::string& type) = 0;
  // Whether the user has an enabled model of that type.
  bool has_enabled_model_of_type(int64_t user_id, const std::string& type) {
    return find_enabled_of_type(user_id, type).has_value();
  }
};

std::unique_ptr<ModelStore> make_sqlite_model_store(storage::Database& database, SecretBox box);

}  // namespace tessaro::service::models
