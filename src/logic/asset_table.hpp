#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace tessaro {

// One file of the built interface as compiled into the program: Brotli-compressed bytes and the
// length they decompress to. Entries are sorted by key.
struct AssetEntry {
  std::string_view key;  // absolute path, "/index.html"
  std::string_view compressed;
  size_t size;
};

struct Asset {
  std::string key;
  std::string content_type;
  std::string bytes;
};

Result<std::string> brotli_decompress(std::string_view compressed, size_t size);

// Read-only lookup over the generated table; nothing touches the file system.
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : m_entries(entries) {}

  const AssetEntry* find(std::string_view key) const;
  size_t size() const { return m_entries.size(); }

  // Answers a request path (no query): the file, or the HTML document for any other path.
  Result<Asset> serve(std::string_view request_path) const;

 private:
  std::span<const AssetEntry> m_entries;
};

}  // namespace tessaro
