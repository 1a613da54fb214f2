#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/database.hpp"

namespace tessaro::service::ai {

// A message found for a search, with its searchable text.
struct SearchCandidate {
  int64_t message_id = 0;
  int64_t conversation_id = 0;
  std::string text;
};

struct StoredEmbedding {
  int64_t message_id = 0;
  int64_t conversation_id = 0;
  std::vector<float> vector;
};

// The search index and stored embeddings of the user's messages. Every function is one
// transaction and sees only the given user's messages.
class AiStore {
 public:
  virtual ~AiStore() = default;

  // Messages of the user whose text contains `term` (ASCII compared without regard to case),
  // at most `limit`: through the trigram index for terms of three or more characters, by a
  // scan of the user's messages for shorter ones.
  virtual std::vector<SearchCandidate> containing(int64_t user_id, const std::string& term,
                                                  size_t limit) = 0;

  // Messages of the user with text but without an embedding from `model`, newest first, at
  // most `limit`.
  virtual std::vector<SearchCandidate> without_embedding(int64_t user_id, const std::string& model,
                                                         size_t limit) = 0;

  // Keeps the vectors (replacing earlier ones of the same model); message ids that are gone
  // meanwhile are skipped.
  virtual void keep_embeddings(const std::string& model,
                               const std::vector<StoredEmbedding>& embeddings) = 0;

  // Every embedding from `model` of the user's messages.
  virtual std::vector<StoredEmbedding> embeddings(int64_t user_id, const std::string& model) = 0;
};

std::unique_ptr<AiStore> make_sqlite_ai_store(storage::Database& database);

}  // namespace tessaro::service::ai
