#include "compile_in.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tessaro::tools {

namespace fs = std::filesystem;

std::string brotli_compress(std::string_view bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  if (size == 0) size = bytes.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    throw std::runtime_error("brotli compression failed");
  out.resize(size);
  return out;
}

static std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<PackedFile> pack_folder(const fs::path& root) {
  std::vector<PackedFile> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/" + fs::relative(entry.path(), root).generic_string();
    std::string bytes = read_file(entry.path());
    files.push_back({std::move(key), brotli_compress(bytes), bytes.size()});
  }
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.key < b.key; });
  return files;
}

std::string cpp_literal(std::string_view bytes) {
  static constexpr size_t kLine = 120;
  std::string out = "\"";
  size_t column = 0;
  for (unsigned char c : bytes) {
    if (column >= kLine) {
      out += "\"\n    \"";
      column = 0;
    }
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
      column += 1;
    } else {
      // Always three octal digits, so a following digit never joins the escape.
      char escape[5] = {'\\', static_cast<char>('0' + (c >> 6)),
                        static_cast<char>('0' + (c >> 3 & 7)), static_cast<char>('0' + (c & 7)), 0};
      out += escape;
      column += 4;
    }
  }
  out += "\"";
  return out;
}

std::string asset_table_source(const std::vector<PackedFile>& files, const std::string& function) {
  std::ostringstream out;
  out << "// Generated from the built interface; do not edit.\n"
         "#include <span>\n\n#include \"logic/asset_table.hpp\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < files.size(); ++i)
    out << "const char kData" << i << "[] =\n    " << cpp_literal(files[i].compressed) << ";\n\n";
  if (!files.empty()) {
    out << "const tessaro::AssetEntry kEntries[] = {\n";
    for (size_t i = 0; i < files.size(); ++i)
      out << "    {" << cpp_literal(files[i].key) << ", {kData" << i << ", sizeof(kData" << i
          << ") - 1}, " << files[i].size << "u},\n";
    out << "};\n\n";
  }
  out << "}  // namespace\n\nnamespace tessaro::generated {\n\nstd::span<const AssetEntry> "
      << function << "() { return " << (files.empty() ? "{}" : "kEntries")
      << "; }\n\n}  // namespace tessaro::generated\n";
  return out.str();
}

std::string raw_file_source(std::string_view bytes, const std::string& function) {
  std::ostringstream out;
  out << "// Generated; do not edit.\n#include <string_view>\n\nnamespace {\n\nconst char kData[] "
         "=\n"
         "    "
      << cpp_literal(bytes)
      << ";\n\n}  // namespace\n\nnamespace tessaro::generated {\n\nstd::string_view " << function
      << "() { return {kData, sizeof(kData) - 1}; }\n\n}  // namespace tessaro::generated\n";
  return out.str();
}

}  // namespace tessaro::tools
