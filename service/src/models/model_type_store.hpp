#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::models {

// The type value of embedding models, which the semantic search uses.
inline constexpr const char* kEmbeddingType = "embedding";

struct ModelType {
  int64_t id = 0;
  std::string name;
  std::string value;  // what models carry in model_type
  std::string description;
  std::string icon;  // an image data URL or ""
  std::string default_provider;
  bool shared = false;  // part of the vocabulary every user sees
};

// Model types: the shared vocabulary every user sees, and the types each user adds, which only
// that user sees. Every function is one transaction.
class ModelTypeStore {
 public:
  virtual ~ModelTypeStore() = default;

  // The shared types, then the user's own, each in creation order.
  virtual std::vector<ModelType> list(int64_t user_id) = 0;
  // Adds a type of the user's own; nullopt when a type the user sees has that value already.
  virtual std::optional<int64_t> create(int64_t user_id, const ModelType& type, int64_t now) = 0;
};

std::unique_ptr<ModelTypeStore> make_sqlite_model_type_store(storage::Database& database);

}  // namespace tessaro::service::models
