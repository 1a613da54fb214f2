/*
 * Answers the search call. Semantic matching is used when the user has an embedding model; text
 * matching is used otherwise, or when the vendor fails. Document matches are added in a list of
 * their own. Semantic search first embeds up to kEmbedPerSearch messages that have no vector yet,
 * in batches, and stores those vectors. It then embeds the keyword and compares it with every
 * stored vector of the user. Both paths end in best_first, which ranks the matches, truncates the
 * list and rounds the scores.
 */
#include "ai/search_call.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "ai/reasoning_split.hpp"
#include "ai/search_scoring.hpp"
#include "ai/utf8_text.hpp"
#include "core/fields.hpp"
#include "documents/document_search.hpp"

namespace tessaro::service::ai {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// This many candidates are fetched per term before scoring. A message missed under one term can
// still arrive through another.
constexpr size_t kCandidatesPerTerm = 200;
constexpr size_t kEmbedPerSearch = 256;  // messages embedded on one search, newest first
constexpr size_t kEmbedBatch = 32;
constexpr size_t kEmbedChars = 4000;  // well inside the vendors' input limits

// The stable sort keeps the caller's newest-first order among equal scores. Rounding to four
// places, for example 0.123456 to 0.1235, happens after sorting, so ranking uses the exact scores.
void best_first(std::vector<SearchMatch>& matches) {
  std::stable_sort(matches.begin(), matches.end(),
                   [](const SearchMatch& a, const SearchMatch& b) { return a.score > b.score; });
  if (matches.size() > kMaxMatches) matches.resize(kMaxMatches);
  for (SearchMatch& match : matches) match.score = std::round(match.score * 10000) / 10000;
}

}  // namespace

EmbedFunction vendor_embeddings(VendorAccess access) {
  return [access](const ModelRoute& model, const std::vector<std::string>& texts) {
    VendorEndpoint endpoint = model.endpoint;
    endpoint.private_network_allowed = access.private_network_allowed;
    return through_gate<std::vector<Embedding>>(access, [&] {
      return embed_texts(endpoint, model.vendor_model, texts, VendorTimeouts{15000ms, 60000ms, {}});
    });
  };
}

std::vector<SearchMatch> text_matches(AiStore& store, int64_t user_id, const std::string& keyword) {
  const std::vector<std::string> terms = search_terms(keyword);
  std::unordered_map<int64_t, SearchCandidate> candidates;
  for (const std::string& term : terms) {
    for (SearchCandidate& found : store.containing(user_id, term, kCandidatesPerTerm)) {
      // try_emplace keeps the first copy, so a message found by several terms is scored once.
      candidates.try_emplace(found.message_id, std::move(found));
    }
  }
  std::vector<SearchMatch> matches;
  for (const auto& [id, candidate] : candidates) {
    // The score weighs every term, not only the term that found the candidate.
    const double score = text_match_score(candidate.text, terms);
    if (score > 0) matches.push_back({score, candidate.conversation_id, id});
  }
  // Equal scores: newest message first.
  std::sort(matches.begin(), matches.end(),
            [](const SearchMatch& a, const SearchMatch& b) { return a.message_id > b.message_id; });
  best_first(matches);
  return matches;
}

std::optional<std::vector<SearchMatch>> semantic_matches(const SearchServices& services,
                                                         const ModelRoute& model, int64_t user_id,
                                                         const std::string& keyword) {
  const std::string& key = model.vendor_model;
  const auto pending = services.store.without_embedding(user_id, key, kEmbedPerSearch);
  // With 256 pending messages and batches of 32, this makes 8 vendor calls. A failed batch
  // abandons the semantic search, but batches already kept stay stored, so the next search carries
  // on from there.
  for (size_t start = 0; start < pending.size(); start += kEmbedBatch) {
    const size_t end = std::min(pending.size(), start + kEmbedBatch);
    std::vector<std::string> texts;
    for (size_t i = start; i < end; ++i) texts.push_back(utf8_prefix(pending[i].text, kEmbedChars));
    auto vectors = services.embed(model, texts);
    if (auto* error = std::get_if<VendorError>(&vectors)) {
      services.log.warn("embedding messages failed: " + describe(*error));
      return std::nullopt;
    }
    std::vector<StoredEmbedding> keep;
    auto& list = std::get<std::vector<Embedding>>(vectors);
    for (size_t i = start; i < end; ++i) {
      // The i-th vector returned is paired with the i-th text of the batch.
      keep.push_back(
          {pending[i].message_id, pending[i].conversation_id, std::move(list[i - start])});
    }
    services.store.keep_embeddings(key, keep);
  }

  auto query = services.embed(model, {utf8_prefix(keyword, kEmbedChars)});
  if (auto* error = std::get_if<VendorError>(&query)) {
    services.log.warn("embedding the search keyword failed: " + describe(*error));
    return std::nullopt;
  }
  const Embedding& wanted = std::get<std::vector<Embedding>>(query).front();
  std::vector<SearchMatch> matches;
  // Compares the keyword with every stored vector, including vectors stored by earlier searches.
  for (const StoredEmbedding& stored : services.store.embeddings(user_id, key)) {
    const double score = cosine_score(wanted, stored.vector);
    if (score > 0) matches.push_back({score, stored.conversation_id, stored.message_id});
  }
  std::sort(matches.begin(), matches.end(),
            [](const SearchMatch& a, const SearchMatch& b) { return a.message_id > b.message_id; });
  best_first(matches);
  return matches;
}

Reply answer_query(const SearchServices& services, const Call& call) {
  Fields in(call.body);
  const std::string keyword = trim(in.text("keyword", "关键词"));
  if (!in.ok()) return in.error();

  std::vector<SearchMatch> matches;
  // An empty keyword skips both searches and answers with empty lists.
  if (!keyword.empty()) {
    std::optional<std::vector<SearchMatch>> semantic;
    if (const auto model = services.models.embedding_model(call.user())) {
      semantic = semantic_matches(services, *model, call.user(), keyword);
    }
    // Falls back only on nullopt, which means no model or a vendor failure. A semantic search that
    // succeeds with no match above 0 returns its empty list as is.
    matches = semantic ? std::move(*semantic) : text_matches(services.store, call.user(), keyword);
  }
  json list = json::array();
  for (const SearchMatch& match : matches) {
    list.push_back({{"score", match.score},
                    {"metadata", {{"chat_id", match.chat_id}, {"message_id", match.message_id}}}});
  }
  json document_list = json::array();
  // Documents are searched only when an index was supplied, and always by text.
  if (!keyword.empty() && services.documents != nullptr) {
    for (const auto& match : documents::document_matches(*services.documents, services.log,
                                                         call.user(), keyword, kMaxMatches)) {
      document_list.push_back(
          {{"score", match.score},
           {"metadata", {{"view_id", match.document_id}, {"name", match.name}}}});
    }
  }
  return Reply::ok(
      {{"Result", {{"matches", std::move(list)}, {"document_matches", std::move(document_list)}}}});
}

}  // namespace tessaro::service::ai
