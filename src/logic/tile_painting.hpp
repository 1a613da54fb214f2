#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tessaro {

// The environment as found at start-up, before the web process is launched (it inherits it).
struct PaintingFacts {
  std::optional<std::string_view> cpu_rendering;  // WEBKIT_SKIA_ENABLE_CPU_RENDERING, if set
  std::optional<std::string_view> software_gl;    // LIBGL_ALWAYS_SOFTWARE, if set
  bool render_node = false;                       // a GPU render node this user can open
};

// Whether the web process should paint its tiles on the CPU. Without a GPU, OpenGL is Mesa's
// software rasteriser, which paints the same tiles more slowly and compiles shader code for each
// effect the page draws (about 30 MB more PSS with the login page shown). A choice the user made
// in the environment is kept either way.
bool paint_tiles_on_cpu(const PaintingFacts& facts);

// Whether `dri` (normally /dev/dri) holds a render node (renderD*) this user may open.
bool has_render_node(const std::filesystem::path& dri);

}  // namespace tessaro
