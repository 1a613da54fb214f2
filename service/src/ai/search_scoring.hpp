#pragma once

// Scores of search matches, 0 to 1, where 0.2 separates a meaningful match from noise.

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::service::ai {

// The keyword's terms: split at white space, duplicates and empty ones dropped, at most 8,
// each at most 64 characters.
std::vector<std::string> search_terms(std::string_view keyword);

// How well a message's text matches the terms (ASCII compared without regard to case):
// coverage (the share of the terms' characters found) squared, times 0.45 plus 0.55 for how
// much of the message the matches make up. A message holding every term scores at least
// 0.45; one holding none scores 0.
double text_match_score(std::string_view text, const std::vector<std::string>& terms);

// Cosine similarity, clamped to 0..1; 0 for vectors of different sizes or zero length.
double cosine_score(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace tessaro::service::ai
