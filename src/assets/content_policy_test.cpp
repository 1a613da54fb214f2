#include "content_policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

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

TEST(ContentPolicy, OwnOriginScriptsNoObjectsNoBaseNoFramesNoRemoteImages) {
  auto policy = directives(content_security_policy(""));
  EXPECT_EQ(policy["default-src"], "'self'");
  EXPECT_EQ(policy["script-src"], "'self'");
  EXPECT_EQ(policy["object-src"], "'none'");
  EXPECT_EQ(policy["base-uri"], "'none'");
  EXPECT_EQ(policy["frame-src"], "'none'");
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

}  // namespace
