/*
 * Checks the asset table against the folders it was generated from and against the serving rules.
 * Each file must round-trip through Brotli, and the table must hold exactly those files. Unknown
 * paths must fall back to an HTML document, percent-escapes must be resolved, and corrupt or
 * absent entries must give errors. Two tables are checked: the fixture built from
 * TESSARO_FIXTURE_DIST, and the real interface from TESSARO_DIST_DIR, which is skipped when no
 * build exists.
 */
#include "asset_table.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/compiled_in_files.hpp"
#include "compile_in.hpp"

namespace tessaro::generated {
std::span<const AssetEntry> fixture_assets();
}

namespace {

namespace fs = std::filesystem;
using tessaro::AssetTable;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every file below root is in the table under its path, and unpacks to the file's bytes; the
// table holds nothing else.
void expect_table_holds_folder(const AssetTable& table, const fs::path& root) {
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Keys are absolute with forward slashes, so a file a/b.js under root is looked up as
    // "/a/b.js" on every platform.
    const std::string key = "/" + fs::relative(entry.path(), root).generic_string();
    const tessaro::AssetEntry* found = table.find(key);
    ASSERT_NE(found, nullptr) << key;
    auto bytes = tessaro::brotli_decompress(found->compressed, found->size);
    ASSERT_TRUE(bytes) << key;
    EXPECT_EQ(bytes.value(), read_bytes(entry.path())) << key;
  }
  // Each file on disk was found above, so an equal count shows the table holds no extra entries.
  EXPECT_EQ(table.size(), files);
}

TEST(AssetTable, GeneratedTableHoldsEveryFileAndRoundTripsThroughBrotli) {
  expect_table_holds_folder(AssetTable(tessaro::generated::fixture_assets()), TESSARO_FIXTURE_DIST);
}

TEST(AssetTable, ServesFilesAndFallsBackToTheDocument) {
  AssetTable table(tessaro::generated::fixture_assets());
  struct Case {
    const char* path;
    const char* key;
    const char* type;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"/login", "/index.html", "text/html"},
      {"/chat/42/", "/index.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/assets/app-1a2b.js", "/assets/app-1a2b.js", "text/javascript"},
      {"/images/16x16.ico", "/images/16x16.ico", "image/vnd.microsoft.icon"},
      {"/assets/bytes.bin", "/assets/bytes.bin", "application/octet-stream"},
      {"/empty.txt", "/empty.txt", "text/plain"},
      {"/assets/app-1a2b%2Ejs", "/assets/app-1a2b.js", "text/javascript"},
  };
  // Paths without a file fall back: "/chat/42/" gives /index.html, while "/guide" gives
  // /guide/index.html. "%2E" is decoded to a dot before the lookup.
  for (const auto& c : cases) {
    auto asset = table.serve(c.path);
    ASSERT_TRUE(asset) << c.path;
    EXPECT_EQ(asset.value().key, c.key) << c.path;
    EXPECT_EQ(asset.value().content_type, c.type) << c.path;
  }
  EXPECT_EQ(table.serve("/empty.txt").value().bytes, "");
}

TEST(AssetTable, CorruptEntryIsAnErrorNotGarbage) {
  const std::string packed = tessaro::tools::brotli_compress("hello, tessaro");
  EXPECT_EQ(tessaro::brotli_decompress(packed, 14).value(), "hello, tessaro");
  // The stream is valid, but 13 is one byte short of its real length, so the size check refuses
  // it; the half stream fails inside the decoder instead.
  EXPECT_FALSE(tessaro::brotli_decompress(packed, 13));  // wrong recorded size
  EXPECT_FALSE(tessaro::brotli_decompress(packed.substr(0, packed.size() / 2), 14));

  const tessaro::AssetEntry entries[] = {{"/index.html", "not brotli", 10}};
  AssetTable table(entries);
  // "/login" falls back to /index.html, whose bytes are not Brotli, so serve returns the decode
  // error rather than an asset.
  EXPECT_FALSE(table.serve("/login"));
}

TEST(AssetTable, WithoutTheDocumentEveryPathFails) {
  // With no /index.html there is nothing to fall back to, and the error must still carry a
  // message.
  AssetTable empty({});
  auto asset = empty.serve("/");
  ASSERT_FALSE(asset);
  EXPECT_FALSE(asset.error().message.empty());
}

TEST(AssetTable, BuiltInterfaceIsCompiledInWhole) {
  const fs::path root = TESSARO_DIST_DIR;
  if (!fs::exists(root / "index.html")) GTEST_SKIP() << "no built interface in " << root;
  expect_table_holds_folder(AssetTable(tessaro::generated::interface_assets()), root);
}

}  // namespace
