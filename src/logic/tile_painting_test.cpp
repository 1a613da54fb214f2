/*
 * Tests paint_tiles_on_cpu against a table of environment cases, and has_render_node against a
 * temporary folder that gains files one at a time.
 */
#include "tile_painting.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

namespace {

using tessaro::has_render_node;
using tessaro::paint_tiles_on_cpu;
using tessaro::PaintingFacts;

TEST(TilePainting, FollowsTheGpuUnlessTheUserChose) {
  struct Case {
    const char* name;
    PaintingFacts facts;
    bool cpu;
  };
  // Each row gives the cpu_rendering value, the software_gl value, whether a render node exists,
  // and the expected answer.
  const Case cases[] = {
      {"a GPU", {std::nullopt, std::nullopt, true}, false},
      {"no GPU", {std::nullopt, std::nullopt, false}, true},
      {"software OpenGL asked for", {std::nullopt, "1", true}, true},
      {"software OpenGL asked for in words", {std::nullopt, "True", true}, true},
      {"software OpenGL turned off", {std::nullopt, "0", true}, false},
      {"software OpenGL empty", {std::nullopt, "", true}, false},
      {"the user chose GPU painting", {"0", std::nullopt, false}, false},
      {"the user chose CPU painting", {"1", std::nullopt, true}, false},
  };
  // Streaming the name labels whichever row fails.
  for (const Case& c : cases) EXPECT_EQ(paint_tiles_on_cpu(c.facts), c.cpu) << c.name;
}

TEST(TilePainting, OnlyARenderNodeCounts) {
  char pattern[] = "/tmp/tessaro-dri-XXXXXX";
  // mkdtemp fills in the XXXXXX of `pattern` in place and creates the folder.
  const std::filesystem::path dir = mkdtemp(pattern);
  EXPECT_FALSE(has_render_node(dir / "missing"));
  EXPECT_FALSE(has_render_node(dir));
  // The files are plain files the test owns, so access() succeeds on them; only the renderD name
  // prefix tells the two apart.
  std::ofstream(dir / "card0").put('\0');  // a display node alone does not render off screen
  EXPECT_FALSE(has_render_node(dir));
  std::ofstream(dir / "renderD128").put('\0');
  EXPECT_TRUE(has_render_node(dir));
  // Cleanup is skipped if an assertion aborts the test first, but EXPECT_* never does.
  std::filesystem::remove_all(dir);
}

}  // namespace
