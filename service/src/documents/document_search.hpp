#pragma once

// Documents found by their text for the message search, with the conversations' scores, and the
// indexing of queued contents that both the search and the background indexer do.

#include <string>
#include <vector>

#include "core/log.hpp"
#include "documents/document_index.hpp"

namespace tessaro::service::documents {

struct DocumentMatch {
  double score = 0;  // 0 to 1, as the message search's text scores
  int64_t document_id = 0;
  std::string name;
};

// Indexes up to `limit` of the user's queued contents; returns how many were taken off the
// queue. Content that is not JSON is indexed by its name alone, so it is not tried again.
size_t index_queued(DocumentIndex& index, Logger& log, int64_t user_id, size_t limit);

// The user's documents matching the keyword by name or text, best first, scores above 0 only,
// at most `max_matches`; queued contents are indexed first (a bounded number per search).
std::vector<DocumentMatch> document_matches(DocumentIndex& index, Logger& log, int64_t user_id,
                                            const std::string& keyword, size_t max_matches);

}  // namespace tessaro::service::documents
