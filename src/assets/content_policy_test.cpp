#include "content_policy.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "embed_frame_origins.hpp"

namespace {

using tessaro::assets::content_security_policy;
using tessaro::assets::origin_of;

// The policy as directive -> sources, so a test names what each directive allows.
std::map<std::string, std::string> directives(const std::string& policy) {
  std::map<std::string, std::string> out;
  std::stringstream in(policy);
  for (std::string part; std::getline(in, part, ';');) {
    part.erase(0, part.find_first_not_of(' '));
    const auto space = part.find(' ');
    EXPECT_TRUE(out.emplace(part.substr(0, space), part.substr(space + 1)).second) << part;
  }
  return out;
}

TEST(ContentPolicy, OwnOriginScriptsNoObjectsNoBaseEmbedFramesNoRemoteImages) {
  auto policy = directives(content_security_policy(""));
  EXPECT_EQ(policy["default-src"], "'self'");
  EXPECT_EQ(policy["script-src"], "'self'");
  EXPECT_EQ(policy["object-src"], "'none'");
  EXPECT_EQ(policy["base-uri"], "'none'");
  EXPECT_EQ(policy["frame-src"],
            "https://www.youtube.com https://player.vimeo.com https://player.youku.com "
            "https://www.dailymotion.com https://coub.com https://platform.twitter.com");
  EXPECT_EQ(policy["img-src"], "'self' data: blob:");
  EXPECT_EQ(policy["style-src"], "'self' 'unsafe-inline'");
  EXPECT_EQ(policy["font-src"], "'self' data:");
  EXPECT_EQ(policy["connect-src"], "'self'");
}

TEST(ContentPolicy, RemoteServiceIsTheOnlyOtherConnection) {
  auto policy = directives(content_security_policy("https://api.example.com"));
  EXPECT_EQ(policy["connect-src"], "'self' https://api.example.com");
  EXPECT_EQ(policy["script-src"], "'self'");
  EXPECT_EQ(policy["img-src"], "'self' data: blob:");
}

TEST(ContentPolicy, OriginOfAServiceAddress) {
  struct Case {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://api.example.com", "https://api.example.com"},
      {"https://API.Example.com/", "https://api.example.com"},
      {"http://127.0.0.1:8080/base/path?x#y", "http://127.0.0.1:8080"},
      {"https://[::1]:443", "https://[::1]:443"},
      {"", ""},
      {"api.example.com", ""},
      {"ftp://files.example.com", ""},
      {"javascript://x", ""},
      {"https://", ""},
      {"https://user:secret@example.com", ""},
      {"https://example.com; script-src *", ""},
      {"https://a.com https://b.com", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

TEST(ContentPolicy, DocumentsCarryThePolicy) {
  using tessaro::assets::is_document_type;
  EXPECT_TRUE(is_document_type("text/html"));
  EXPECT_TRUE(is_document_type("text/html; charset=utf-8"));
  EXPECT_TRUE(is_document_type("TEXT/HTML"));
  EXPECT_TRUE(is_document_type("image/svg+xml"));
  EXPECT_FALSE(is_document_type("text/javascript"));
  EXPECT_FALSE(is_document_type("text/css"));
  EXPECT_FALSE(is_document_type("application/json"));
  EXPECT_FALSE(is_document_type("image/png"));
}

// The interface builds its embeds' frames from its own list; a frame origin missing here would
// be refused in the program, one left over here would let a provider in that nothing needs.
TEST(ContentPolicy, EmbedFrameOriginsMatchTheInterfaceList) {
  std::ifstream file(TESSARO_UI_EMBEDS_FILE);
  ASSERT_TRUE(file) << TESSARO_UI_EMBEDS_FILE;
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  std::smatch list;
  ASSERT_TRUE(std::regex_search(
      text, list, std::regex(R"(export const EMBED_FRAME_ORIGINS\s*=\s*\[([^\]]*)\])")))
      << "no EMBED_FRAME_ORIGINS list in " << TESSARO_UI_EMBEDS_FILE;
  const std::string body = list[1];
  std::set<std::string> listed;
  const std::regex quoted(R"(['"]([^'"]+)['"])");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), quoted);
       it != std::sregex_iterator(); ++it)
    listed.insert((*it)[1]);
  const std::set<std::string> host(tessaro::assets::kEmbedFrameOrigins.begin(),
                                   tessaro::assets::kEmbedFrameOrigins.end());
  EXPECT_EQ(host.size(), tessaro::assets::kEmbedFrameOrigins.size()) << "an origin is listed twice";
  EXPECT_EQ(listed, host);
}

}  // namespace
