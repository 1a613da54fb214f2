/*
 * Checks page_steps: the clock shift and ordering, which marks are dropped, and which inputs give
 * no steps at all.
 */
#include "app/startup_trace.hpp"

#include <gtest/gtest.h>

namespace tessaro::app {
namespace {

using nlohmann::json;

TEST(PageSteps, MovesMarksOntoTheProcessClockInOrderOfTime) {
  const json timeline = {
      {"now", 500.0},
      {"marks",
       {{"scripts run", 320.5}, {"document received", 80.0}, {"interface in #root", 480.0}}}};
  // The offset is 1500 - 500 = 1000 ms, so mark 80.0 becomes 1080.0. The steps come out sorted
  // even though the marks were not.
  const auto steps = page_steps(timeline, 1500.0);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].name, "document received");
  EXPECT_DOUBLE_EQ(steps[0].ms, 1080.0);
  EXPECT_EQ(steps[1].name, "scripts run");
  EXPECT_DOUBLE_EQ(steps[1].ms, 1320.5);
  EXPECT_EQ(steps[2].name, "interface in #root");
  EXPECT_DOUBLE_EQ(steps[2].ms, 1480.0);
}

TEST(PageSteps, LeavesOutStagesNeverReached) {
  const json timeline = {{"now", 10},
                         {"marks", {{"zero", 0}, {"negative", -3}, {"text", "5"}, {"kept", 4}}}};
  const auto steps = page_steps(timeline, 100.0);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].name, "kept");
  // The offset is 100 - 10 = 90, so the numeric 4 becomes 94. The marks 0 and -3 and the string
  // "5" are dropped.
  EXPECT_DOUBLE_EQ(steps[0].ms, 94.0);
}

TEST(PageSteps, AnythingButATimelineGivesNoSteps) {
  for (const json& timeline :
       {json(nullptr), json::object(), json{{"marks", {{"a", 1}}}},
        json{{"now", "1"}, {"marks", {{"a", 1}}}}, json{{"now", 1}, {"marks", json::array()}}}) {
    EXPECT_TRUE(page_steps(timeline, 100.0).empty()) << timeline.dump();
  }
}

}  // namespace
}  // namespace tessaro::app
