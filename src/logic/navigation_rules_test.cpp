/*
 * Table tests of the navigation rules against one fixed origin. They cover which addresses count
 * as the origin's own documents, which the main frame may load, and which only sub-frames may load
 * because they belong to an embed provider. Each row is checked in a loop, and its address is
 * printed on failure.
 */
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
  // An empty origin is refused outright, even for an address that would match the real one.
  EXPECT_FALSE(tessaro::is_own_origin_url("tessaro://app/", ""));
}

TEST(NavigationRules, TheMainFrameNeverLeavesThePrivateScheme) {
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
      // Embeds are for sub-frames only.
      {"https://www.youtube.com/embed/abcdefg", false},
  };
  for (const auto& c : cases) {
    // Only allowed rows are also checked against may_load_in_window. Refused rows may still be
    // allowed there when they are embeds, as the YouTube row is.
    EXPECT_EQ(tessaro::may_load_in_main_frame(c.url, kOrigin), c.allowed) << c.url;
    // What the main frame may load, any frame may.
    if (c.allowed) {
      EXPECT_TRUE(tessaro::may_load_in_window(c.url, kOrigin)) << c.url;
    }
  }
  EXPECT_EQ(tessaro::origin_pattern(kOrigin), "tessaro://app/*");
}

// Every row goes through both functions. An embed provider's page must be allowed in the window
// and recognised as an embed. Every other row must fail both, since none of these addresses is one
// of the origin's own.
TEST(NavigationRules, SubFramesLoadOnlyTheEmbedProvidersBesides) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://www.youtube.com/embed/dQw4w9WgXcQ", true},
      {"https://player.vimeo.com/video/76979871", true},
      {"https://player.youku.com/embed/XNDA", true},
      {"https://www.dailymotion.com/embed/video/x7tgad0", true},
      {"https://coub.com/embed/um0um0", true},
      {"https://platform.twitter.com/embed/Tweet.html?id=20&dnt=true", true},
      {"HTTPS://WWW.YOUTUBE.COM/embed/x", true},
      // Only those exact origins: not the plain-text scheme, other ports, lookalikes or pages
      // that merely mention one.
      {"http://www.youtube.com/embed/x", false},
      {"https://www.youtube.com:8443/embed/x", false},
      {"https://youtube.com/embed/x", false},
      {"https://www.youtube.com.evil.com/embed/x", false},
      {"https://www.youtube.com@evil.com/embed/x", false},
      {"https://evil.com/?https://www.youtube.com", false},
      {"https://syndication.twitter.com/x", false},
      {"https://example.com/", false},
      {"data:text/html,https://coub.com", false},
      {"blob:https://coub.com/1234", false},
      {"javascript:'https://coub.com'", false},
  };
  for (const auto& c : cases) {
    // The uppercase row expects origin_of to yield a form equal to a list entry, so the case of
    // the scheme and host does not matter.
    EXPECT_EQ(tessaro::may_load_in_window(c.url, kOrigin), c.allowed) << c.url;
    EXPECT_EQ(tessaro::is_embed_frame_url(c.url), c.allowed) << c.url;
  }
}

}  // namespace
