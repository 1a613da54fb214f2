/*
 * Exercises path resolution, percent decoding and content typing. Resolution runs against the
 * fixed key set kFiles, which the resolve helper checks through the exists callback.
 */
#include "asset_path.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

using tessaro::assets::content_type_for;
using tessaro::assets::percent_decode;
using tessaro::assets::resolve_asset_key;

namespace {

const std::set<std::string> kFiles = {"/index.html",       "/ct4.js",        "/docs.html",
                                      "/guide/index.html", "/assets/a b.js", "/images/16x16.ico"};

std::string resolve(std::string_view path) {
  return resolve_asset_key(path, [](const std::string& key) { return kFiles.count(key) > 0; });
}

}  // namespace

TEST(ResolveAssetKey, FollowsLookupOrder) {
  struct Case {
    const char* path;
    const char* key;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/ct4.js", "/ct4.js"},
      {"/ct4.js/", "/ct4.js"},
      {"/docs", "/docs.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/assets/a%20b.js", "/assets/a b.js"},
      {"/login", "/index.html"},
      {"/no/such/file.png", "/index.html"},
      {"//", "/index.html"},
  };
  // "/ct4.js/" loses its slash before lookup, and "%20" decodes to a space to match "/assets/a
  // b.js". Unknown paths such as "/login" fall back to "/index.html".
  for (const auto& c : cases) EXPECT_EQ(resolve(c.path), c.key) << c.path;
}

TEST(PercentDecode, KeepsMalformedEscapes) {
  EXPECT_EQ(percent_decode("%E4%BD%A0"), "\xE4\xBD\xA0");
  EXPECT_EQ(percent_decode("100%"), "100%");
  // "%zz" has no hex digits and "%4" lacks a second character, so both stay as they are.
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(percent_decode("%41%42"), "AB");
}

TEST(ContentType, ByExtensionThenContent) {
  struct Case {
    const char* key;
    std::string bytes;
    const char* type;
  } cases[] = {
      {"/index.html", "", "text/html"},
      {"/assets/index-1a2b.js", "", "text/javascript"},
      {"/assets/index-1a2b.CSS", "", "text/css"},
      {"/images/logo.svg", "", "image/svg+xml"},
      {"/images/16x16.ico", "", "image/vnd.microsoft.icon"},
      {"/tessaro.png", std::string("\x89PNG\r\n\x1a\n....", 12), "image/png"},
      {"/assets/inter.woff2", "wOF2....", "font/woff2"},
      {"/assets/inter.woff", "wOFF....", "font/woff"},
      {"/assets/blob", "\x01\x02", "application/octet-stream"},
      {"/dir.v2/README", "plain", "application/octet-stream"},
  };
  // The extension decides even when the bytes are empty or the extension is upper case, as with
  // ".CSS". The last two cases match neither an extension nor a leading-byte pattern.
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key, c.bytes), c.type) << c.key;
}
