#pragma once

// Documents found by their text for the message search, with the conversations' scores, and the
// index kept after a save.

#include <string>
#include <string_view>
#include <vector>

#include "core/call.hpp"
#include "core/log.hpp"
#include "documents/document_index.hpp"

namespace tessaro::service::documents {

struct DocumentMatch {
  double score = 0;  // 0 to 1, as the message search's text scores
  int64_t document_id = 0;
  std::string name;
};

// Indexes the text of the content a save stored (`json_text` as the request sent it). Never
// throws: text that cannot be read stays queued and its owner's next search indexes it.
void index_saved_content(DocumentIndex& index, Logger& log, int64_t user_id, int64_t document_id,
                         std::string_view json_text, int64_t received_us);

// The same for a save call that was stored: its `view_id` and `view_content` as sent, stamped
// with the time its request arrived, as the save stamps the content it stores.
void index_saved_call(DocumentIndex& index, Logger& log, const Call& call);

// Indexes up to `limit` of the user's queued contents; returns how many were taken off the
// queue. Content that is not JSON is indexed by its name alone, so it is not tried again.
size_t index_queued(DocumentIndex& index, Logger& log, int64_t user_id, size_t limit);

// The user's documents matching the keyword by name or text, best first, scores above 0 only,
// at most `max_matches`; queued contents are indexed first (a bounded number per search).
std::vector<DocumentMatch> document_matches(DocumentIndex& index, Logger& log, int64_t user_id,
                                            const std::string& keyword, size_t max_matches);

}  // namespace tessaro::service::documents
