#pragma once

// The search call (`/api/vip/ai/query`): scored matches over the user's own messages. By text
// through the trigram index, or by meaning through the vendor's embeddings when the user has a
// model of type "embedding". The user's documents are found by their text as well, always
// offline, and answered in a list of their own beside the messages' (`document_matches`), so a
// client that reads only `matches` sees what it always did.

#include <functional>
#include <variant>
#include <vector>

#include "ai/ai_store.hpp"
#include "ai/model_directory.hpp"
#include "ai/openai_client.hpp"
#include "ai/vendor_access.hpp"
#include "core/call.hpp"
#include "core/log.hpp"
#include "core/reply.hpp"
#include "documents/document_index.hpp"

namespace tessaro::service::ai {

using EmbedFunction = std::function<std::variant<std::vector<Embedding>, VendorError>(
    const ModelRoute& model, const std::vector<std::string>& texts)>;

EmbedFunction vendor_embeddings(VendorAccess access);

struct SearchServices {
  AiStore& store;
  ModelDirectory& models;
  EmbedFunction embed;
  Logger& log;
  documents::DocumentIndex* documents = nullptr;  // none: conversations only
};

struct SearchMatch {
  double score = 0;
  int64_t chat_id = 0;
  int64_t message_id = 0;
};

inline constexpr size_t kMaxMatches = 50;

// Best first, at most kMaxMatches, scores above 0 only.
std::vector<SearchMatch> text_matches(AiStore& store, int64_t user_id, const std::string& keyword);

// nullopt when the vendor could not be used (the caller falls back to text matches).
std::optional<std::vector<SearchMatch>> semantic_matches(const SearchServices& services,
                                                         const ModelRoute& model, int64_t user_id,
                                                         const std::string& keyword);

Reply answer_query(const SearchServices& services, const Call& call);

}  // namespace tessaro::service::ai
