/*
 * Checks DropGrants using a fixed start time t0 and offsets from it, covering which paths count,
 * single use, regranting and lapse.
 */
#include "drop_grants.hpp"

#include <gtest/gtest.h>

namespace {

using tessaro::DropGrants;
using namespace std::chrono_literals;

const DropGrants::Clock::time_point t0{};

TEST(DropGrants, OnlyDroppedPathsAndEachOnce) {
  DropGrants grants;
  EXPECT_FALSE(grants.take("/home/u/.ssh/id_rsa", t0));
  grants.grant({"/home/u/a.png", "/home/u/b.pdf"}, t0);
  EXPECT_FALSE(grants.take("/home/u/.ssh/id_rsa", t0));
  // Byte for byte: another spelling of the same file is not the dropped path.
  EXPECT_FALSE(grants.take("/home/u/./a.png", t0));
  EXPECT_FALSE(grants.take("/home/u/A.png", t0));
  EXPECT_FALSE(grants.take("", t0));
  EXPECT_TRUE(grants.take("/home/u/a.png", t0 + 1s));
  EXPECT_FALSE(grants.take("/home/u/a.png", t0 + 1s));
  EXPECT_TRUE(grants.take("/home/u/b.pdf", t0 + 2s));
  EXPECT_EQ(grants.size(), 0u);
}

TEST(DropGrants, LaterDropsAddAndRegrant) {
  DropGrants grants(1min);
  grants.grant({"/a.png", "/b.png"}, t0);
  EXPECT_TRUE(grants.take("/a.png", t0));
  // The same file dropped again may be read again, with a fresh lifetime.
  grants.grant({"/a.png", "/c.png"}, t0 + 50s);
  EXPECT_TRUE(grants.take("/b.png", t0 + 55s));
  // The second drop at 50s reset a.png's time, so at 100s its age is 50s, still within the
  // one-minute lifetime.
  EXPECT_TRUE(grants.take("/a.png", t0 + 100s));
  EXPECT_TRUE(grants.take("/c.png", t0 + 110s));
}

TEST(DropGrants, UnusedGrantsLapseAndANewDocumentStartsWithNone) {
  DropGrants grants(1min);
  grants.grant({"/a.png", "/b.png"}, t0);
  // At 60s the age equals the lifetime and the grant still holds; at 61s b.png is one second over
  // and has lapsed.
  EXPECT_TRUE(grants.take("/a.png", t0 + 60s));
  EXPECT_FALSE(grants.take("/b.png", t0 + 61s));
  EXPECT_EQ(grants.size(), 0u);

  // clear removes grants even before they lapse.
  grants.grant({"/c.png"}, t0);
  grants.clear();
  EXPECT_FALSE(grants.take("/c.png", t0));
}

}  // namespace
