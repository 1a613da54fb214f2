#pragma once

#include <string>
#include <vector>

namespace tessaro::service::models {

struct SeedType {
  const char* name;
  const char* value;
  const char* description;
  const char* svg;  // our own drawing, 32 × 32
};

// The vocabulary the chat's model picker knows, plus the embedding type of the search.
const std::vector<SeedType>& seed_types();

// An SVG as an image data URL (base64).
std::string svg_data_url(const std::string& svg);

}  // namespace tessaro::service::models
