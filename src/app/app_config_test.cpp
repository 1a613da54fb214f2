/*
 * Checks the application settings against fixed expectations: the identity and window record, the
 * icon's PNG header, the shape of the update settings including the layout of the public key, and
 * the start address on the private scheme.
 */
#include "app_config.hpp"

#include <gtest/gtest.h>

#include "logic/base64.hpp"

namespace {

using namespace tessaro::app;

TEST(AppConfig, IdentityAndMainWindowRecord) {
  const AppIdentity identity = app_identity();
  EXPECT_EQ(identity.name, "Tessaro");
  EXPECT_EQ(identity.version, "0.1.0");
  EXPECT_EQ(identity.identifier, "com.lumo.tessaro");

  const auto window = main_window_config();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Tessaro");
  EXPECT_EQ(window.width, 1024);
  EXPECT_EQ(window.height, 600);
  EXPECT_TRUE(window.resizable);
  EXPECT_FALSE(window.decorations);
  EXPECT_TRUE(window.shadow);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.focused);
  EXPECT_FALSE(window.maximized);
  // A PNG, 512 x 512, 8-bit RGBA (colour type 6).
  const std::string_view png = window.icon_png;
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  // In a PNG, the signature takes 8 bytes and the IHDR length and type take 8 more, so width and
  // height are big-endian at offsets 16 and 20, with bit depth and colour type at 24 and 25.
  EXPECT_EQ(be32(16), 512u);
  EXPECT_EQ(be32(20), 512u);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}

TEST(AppConfig, UpdateConfigurationIsCarriedInItsDescribedForm) {
  const UpdateConfig update = update_config();
  EXPECT_TRUE(update.active);
  ASSERT_EQ(update.endpoints.size(), 1u);
  const std::string& endpoint = update.endpoints[0];
  EXPECT_TRUE(endpoint.ends_with("/api/vip/auto_update")) << endpoint;
  // `rfind` with position 0 succeeds only at the start, so this checks that the endpoint begins
  // with the base, or with the private origin when no base was built in.
  EXPECT_EQ(endpoint.rfind(service_base_url().empty() ? "tessaro://app/" : service_base_url(), 0),
            0u);
  EXPECT_EQ(endpoint.find('{'), std::string::npos);
  EXPECT_EQ(update.install_mode, "passive");

  // 152 base64 characters without padding decode to 114 bytes: a 56-byte comment line, a newline,
  // a 56-character key line and a final newline.
  ASSERT_EQ(update.pubkey.size(), 152u);
  auto key = tessaro::base64_decode(update.pubkey);
  ASSERT_TRUE(key);
  ASSERT_EQ(key->size(), 114u);
  const std::string comment = key->substr(0, 56);
  const std::string line = key->substr(57, 56);
  EXPECT_EQ((*key)[56], '\n');
  EXPECT_EQ(key->back(), '\n');
  EXPECT_EQ(comment.find('\n'), std::string::npos);
  auto raw = tessaro::base64_decode(line);
  ASSERT_TRUE(raw);
  // The 56 base64 characters decode to 42 bytes, which splits as 2 + 8 + 32.
  ASSERT_EQ(raw->size(), 42u);  // algorithm tag, key id, Ed25519 key
  EXPECT_EQ(raw->substr(0, 2), "Ed");
}

TEST(AppConfig, InterfaceIsServedFromThePrivateScheme) {
  EXPECT_EQ(start_url(), "tessaro://app/");
}

}  // namespace
