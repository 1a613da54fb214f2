#pragma once

// Embedding vectors as the stores keep them: hex text of their float32 bytes, since the storage
// layers bind text.

#include <string>
#include <vector>

namespace tessaro::service::ai {

std::string hex_of(const std::vector<float>& vector);

// The vector back from hex_of()'s text; empty when the text is not such hex.
std::vector<float> vector_of(const std::string& hex);

}  // namespace tessaro::service::ai
