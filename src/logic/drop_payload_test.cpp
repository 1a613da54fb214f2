/*
 * Checks the name and payload of each of the four drop kinds. Every event carries both paths and a
 * position, so a payload without paths shows that the kind dropped them.
 */
#include "drop_payload.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using Kind = tessaro::platform::DropEvent::Kind;

TEST(DropPayload, FourEventsWithTheirMembers) {
  // A path with a space and one with non-ASCII letters check that paths pass into the JSON
  // unchanged.
  const std::vector<std::string> paths = {"/home/u/a b.png", "/home/u/报告.pdf"};
  struct Case {
    Kind kind;
    const char* name;
    json payload;
  } cases[] = {
      {Kind::Enter, "drag-enter", {{"paths", paths}, {"position", {{"x", 10.0}, {"y", 20.5}}}}},
      {Kind::Over, "drag-over", {{"position", {{"x", 10.0}, {"y", 20.5}}}}},
      {Kind::Drop, "drag-drop", {{"paths", paths}, {"position", {{"x", 10.0}, {"y", 20.5}}}}},
      {Kind::Leave, "drag-leave", json::object()},
  };
  for (const auto& c : cases) {
    tessaro::platform::DropEvent event{c.kind, paths, 10, 20.5};
    EXPECT_EQ(tessaro::drop_event_name(c.kind), c.name);
    EXPECT_EQ(tessaro::drop_payload(event), c.payload) << c.name;
  }
}

}  // namespace
