/*
 * Serves the compiled-in interface. serve turns a request path into a key through
 * assets::resolve_asset_key, which probes the table with find. It then unpacks that entry with
 * brotli_decompress and names its content type from the key and bytes. find is a binary search, so
 * the entries must stay sorted by key.
 */
#include "asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

#include "asset_path.hpp"

namespace tessaro {

Result<std::string> brotli_decompress(std::string_view compressed, size_t size) {
  std::string out(size, '\0');
  size_t decoded = size;
  auto status = BrotliDecoderDecompress(compressed.size(),
                                        reinterpret_cast<const uint8_t*>(compressed.data()),
                                        &decoded, reinterpret_cast<uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than recorded is refused too, so the caller never gets a
  // result padded with zeros; one needing more room than size fails inside the decoder.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size)
    return Error{"compiled-in asset is corrupt"};
  return out;
}

const AssetEntry* AssetTable::find(std::string_view key) const {
  // lower_bound relies on m_entries being sorted by key; in an unsorted table a present key can be
  // missed.
  auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  return it != m_entries.end() && it->key == key ? &*it : nullptr;
}

Result<Asset> AssetTable::serve(std::string_view request_path) const {
  std::string key = assets::resolve_asset_key(
      request_path, [this](const std::string& k) { return find(k) != nullptr; });
  const AssetEntry* entry = find(key);
  if (entry == nullptr) return Error{"the interface is not part of this build"};
  auto bytes = brotli_decompress(entry->compressed, entry->size);
  if (!bytes) return bytes.error();
  std::string type = assets::content_type_for(key, bytes.value());
  return Asset{std::move(key), std::move(type), std::move(bytes).value()};
}

}  // namespace tessaro
