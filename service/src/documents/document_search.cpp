/*
 * Indexes a user's queued contents and searches their documents. document_matches first indexes a
 * bounded batch of the queue through index_queued, then gathers candidates for each search term,
 * scores each candidate's name and text against all terms, and returns the best, sorted and
 * rounded. The background indexer calls index_queued too.
 */
#include "documents/document_search.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ai/search_scoring.hpp"
#include "documents/document_text.hpp"

namespace tessaro::service::documents {
namespace {

constexpr size_t kCandidatesPerTerm = 200;
// Contents indexed by one search before it answers: each may be megabytes to read, and the
// rest is indexed by the searches after it.
constexpr size_t kQueuedPerSearch = 32;

}  // namespace

size_t index_queued(DocumentIndex& index, Logger& log, int64_t user_id, size_t limit) {
  size_t done = 0;
  for (const QueuedContent& queued : index.queued(user_id, limit)) {
    std::string text;
    try {
      text = document_text_of(queued.content);
    } catch (const nlohmann::json::exception& error) {
      log.warn("document " + std::to_string(queued.document_id) +
               " has content that is not JSON; indexed by its name: " + error.what());
    }
    // keep returns false when a newer save replaced this content or the document is gone, and then
    // the entry is not counted.
    if (index.keep(user_id, queued.document_id, text, queued.received_us)) ++done;
  }
  return done;
}

std::vector<DocumentMatch> document_matches(DocumentIndex& index, Logger& log, int64_t user_id,
                                            const std::string& keyword, size_t max_matches) {
  try {
    index_queued(index, log, user_id, kQueuedPerSearch);
  } catch (const std::exception& error) {
    // The documents indexed already can still be searched.
    log.warn(std::string("indexing queued documents failed: ") + error.what());
  }
  const std::vector<std::string> terms = ai::search_terms(keyword);
  std::unordered_map<int64_t, IndexedDocument> candidates;
  for (const std::string& term : terms) {
    for (IndexedDocument& found : index.containing(user_id, term, kCandidatesPerTerm)) {
      // try_emplace keeps the first copy when several terms find the same document, so each is
      // scored once.
      candidates.try_emplace(found.document_id, std::move(found));
    }
  }
  std::vector<DocumentMatch> matches;
  for (const auto& [id, candidate] : candidates) {
    const double score = ai::text_match_score(candidate.name + "\n" + candidate.text, terms);
    if (score > 0) matches.push_back({score, id, candidate.name});
  }
  // Equal scores: the newest document first.
  std::sort(matches.begin(), matches.end(), [](const DocumentMatch& a, const DocumentMatch& b) {
    return a.score != b.score ? a.score > b.score : a.document_id > b.document_id;
  });
  if (matches.size() > max_matches) matches.resize(max_matches);
  // Rounding to four decimals happens after sorting, so it never changes the order; 0.123456
  // becomes 0.1235.
  for (DocumentMatch& match : matches) match.score = std::round(match.score * 10000) / 10000;
  return matches;
}

}  // namespace tessaro::service::documents
