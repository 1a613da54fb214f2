#include "navigation_rules.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::string_view kOrigin = "tessaro://app";

TEST(NavigationRules, OwnOriginDocuments) {
  struct Case {
    const char* url;
    bool own;
  } cases[] = {
      {"tessaro://app", true},
      {"tessaro://app/", true},
      {"tessaro://app/login?next=1#top", true},
      {"tessaro://app?x", true},
      {"tessaro://app#x", true},
      {"tessaro://app.evil.com/", false},
      {"tessaro://app@evil.com/", false},
      {"tessaro://app:80/", false},
      {"tessaro://other/", false},
      {"https://app/", false},
      {"about:blank", false},
      {"data:text/html,tessaro://app/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tessaro::is_own_origin_url(c.url, kOrigin), c.own) << c.url;
  EXPECT_FALSE(tessaro::is_own_origin_url("tessaro://app/", ""));
}

TEST(NavigationRules, NothingLeavesThePrivateScheme) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"tessaro://app/", true},
      {"tessaro://app/notes/1", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"about:blank#x", true},
      {"tessaro://elsewhere/", false},
      {"https://example.com/", false},
      {"http://127.0.0.1:8080/", false},
      {"data:text/html,<script>1</script>", false},
      {"javascript:alert(1)", false},
      {"blob:tessaro://app/1234", false},
      {"file:///etc/passwd", false},
      {"about:config", false},
      {"about:blankx", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tessaro::may_load_in_window(c.url, kOrigin), c.allowed) << c.url;
  EXPECT_EQ(tessaro::origin_pattern(kOrigin), "tessaro://app/*");
}

}  // namespace
