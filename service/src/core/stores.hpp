#pragma once

#include <memory>

namespace tessaro::service {

namespace account {
class AccountStore;
}
namespace conversations {
class ConversationStore;
}
namespace documents {
class DocumentIndex;
class DocumentStore;
}  // namespace documents
namespace models {
class ModelStore;
class ModelTypeStore;
class ProviderStore;
}  // namespace models
namespace ai {
class AiStore;
}

// Every store of the service, made once for the storage engine the service runs on and handed
// to the families through the service context. A family reaches its records only through these
// interfaces, so another engine only has to provide them. Each store may be called from many
// threads at once.
struct Stores {
  std::shared_ptr<account::AccountStore> accounts;
  std::shared_ptr<conversations::ConversationStore> conversations;
  std::shared_ptr<documents::DocumentStore> documents;
  // May be empty on an engine without one: the search then finds conversations only.
  std::shared_ptr<documents::DocumentIndex> document_index;
  std::shared_ptr<models::ModelStore> models;
  std::shared_ptr<models::ModelTypeStore> model_types;
  std::shared_ptr<models::ProviderStore> providers;
  std::shared_ptr<ai::AiStore> ai;
};

}  // namespace tessaro::service
