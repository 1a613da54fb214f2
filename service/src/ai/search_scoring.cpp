/*
 * Scores for search: it splits a keyword into terms, scores a message's text by how much of the
 * terms it covers and how much of it they fill, and scores embeddings by cosine similarity.
 */
#include "ai/search_scoring.hpp"

#include <algorithm>
#include <cmath>

#include "ai/utf8_text.hpp"

namespace tessaro::service::ai {

std::vector<std::string> search_terms(std::string_view keyword) {
  // The ideographic space separates terms as well.
  std::string spaced(keyword);
  // Each three-byte ideographic space becomes one ASCII space, so the split below treats it as
  // white space.
  for (size_t wide = 0; (wide = spaced.find("\xE3\x80\x80", wide)) != std::string::npos;) {
    spaced.replace(wide, 3, " ");
  }
  std::vector<std::string> terms;
  size_t at = 0;
  // Stops at 8 distinct terms; duplicates do not count toward the 8, and any further words are
  // ignored.
  while (terms.size() < 8) {
    const size_t start = spaced.find_first_not_of(" \t\r\n", at);
    if (start == std::string::npos) break;
    size_t end = spaced.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = spaced.size();
    at = end;
    // The 64-character cut comes before the duplicate check, so two long words with the same first
    // 64 characters count as one term.
    std::string term = utf8_prefix(std::string_view(spaced).substr(start, end - start), 64);
    if (std::find(terms.begin(), terms.end(), term) == terms.end()) terms.push_back(term);
  }
  return terms;
}

double text_match_score(std::string_view text, const std::vector<std::string>& terms) {
  if (terms.empty() || text.empty()) return 0;
  const std::string body = ascii_lower(text);
  double wanted = 0;
  double found = 0;
  double matched_chars = 0;
  for (const std::string& term : terms) {
    const std::string needle = ascii_lower(term);
    const double length = static_cast<double>(utf8_length(needle));
    wanted += length;
    size_t count = 0;
    for (size_t at = body.find(needle); at != std::string::npos;
         at = body.find(needle, at + needle.size())) {
      ++count;
    }
    if (count > 0) {
      found += length;
      matched_chars += length * static_cast<double>(count);
    }
  }
  if (found == 0) return 0;
  // For a 100-character text holding the single term "cat" once: coverage is 1, share is 0.03,
  // focus is sqrt(0.12) ≈ 0.346, and the score is 0.45 + 0.55 × 0.346 ≈ 0.64. Any share of a
  // quarter or more gives focus 1.
  const double coverage = found / wanted;
  const double share = matched_chars / static_cast<double>(std::max<size_t>(1, utf8_length(body)));
  const double focus = std::min(1.0, std::sqrt(std::min(1.0, share * 4)));
  return coverage * coverage * (0.45 + 0.55 * focus);
}

double cosine_score(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double dot = 0, norm_a = 0, norm_b = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    dot += static_cast<double>(a[i]) * b[i];
    norm_a += static_cast<double>(a[i]) * a[i];
    norm_b += static_cast<double>(b[i]) * b[i];
  }
  if (norm_a == 0 || norm_b == 0) return 0;
  // Negative similarity is clamped to 0, and callers keep only scores above 0.
  return std::clamp(dot / std::sqrt(norm_a * norm_b), 0.0, 1.0);
}

}  // namespace tessaro::service::ai
