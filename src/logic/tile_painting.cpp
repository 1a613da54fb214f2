/*
 * Decides from environment facts whether the web process should paint tiles on the CPU, and checks
 * a DRI folder for a render node this user can open.
 */
#include "tile_painting.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace tessaro {
namespace {

// Mesa reads its boolean variables this way: 1, y, yes, true in any case.
bool mesa_true(std::string_view value) {
  std::string lower(value);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  constexpr std::array<std::string_view, 4> yes{"1", "y", "yes", "true"};
  return std::find(yes.begin(), yes.end(), lower) != yes.end();
}

}  // namespace

bool paint_tiles_on_cpu(const PaintingFacts& facts) {
  // Any value of this variable, even "1", gives false: the user's own setting already decides, so
  // no CPU painting is chosen on top of it.
  if (facts.cpu_rendering) return false;
  // The value is lower-cased first, so "True" matches; "0" or "" falls through to the render-node
  // test.
  if (facts.software_gl && mesa_true(*facts.software_gl)) return true;
  return !facts.render_node;
}

bool has_render_node(const std::filesystem::path& dri) {
  std::error_code error;
  // A missing or unreadable folder sets `error`, which ends the loop and yields false.
  for (std::filesystem::directory_iterator it(dri, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // rfind at position 0 is a prefix test; access() checks read and write for the real user.
    if (name.rfind("renderD", 0) == 0 && access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace tessaro
