#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::tools {

struct PackedFile {
  std::string key;  // "/assets/index-1a2b.js"
  std::string compressed;
  size_t size;
};

// Brotli at the highest quality: the table is built once and served many times.
std::string brotli_compress(std::string_view bytes);

// Every regular file under `root`, keyed by its absolute path below it, sorted by key.
std::vector<PackedFile> pack_folder(const std::filesystem::path& root);

// A C++ string literal (with the quotes) holding `bytes` exactly, split over lines.
std::string cpp_literal(std::string_view bytes);

// The generated source of an asset table: defines
// `std::span<const tessaro::AssetEntry> tessaro::generated::<function>()`.
std::string asset_table_source(const std::vector<PackedFile>& files, const std::string& function);

// The generated source of one compiled-in file: defines
// `std::string_view tessaro::generated::<function>()`.
std::string raw_file_source(std::string_view bytes, const std::string& function);

}  // namespace tessaro::tools
