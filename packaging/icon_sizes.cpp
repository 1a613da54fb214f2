// Writes the program's icon in the sizes a desktop theme looks up, scaled down from one large PNG:
//   tessaro-icon-sizes SOURCE.png OUTPUT_DIR NAME SIZE...
// gives OUTPUT_DIR/<SIZE>x<SIZE>/apps/NAME.png for each SIZE (the hicolor theme layout).
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

bool parse_size(std::string_view text, int& size) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  return error == std::errc() && end == text.data() + text.size() && size > 0 && size <= 1024;
}

bool write_size(GdkPixbuf* source, int size, const std::filesystem::path& file) {
  std::error_code made;
  std::filesystem::create_directories(file.parent_path(), made);
  if (made) {
    std::fprintf(stderr, "cannot create %s: %s\n", file.parent_path().c_str(),
                 made.message().c_str());
    return false;
  }
  // Hyper filtering averages every source pixel under the target one, so thin strokes do not
  // vanish at the small sizes as they would with nearest or bilinear sampling.
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, size, size, GDK_INTERP_HYPER);
  if (!scaled) {
    std::fprintf(stderr, "cannot scale the icon to %d px\n", size);
    return false;
  }
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(scaled, file.c_str(), "png", &error, nullptr);
  if (!saved) {
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error->message);
    g_error_free(error);
  }
  g_object_unref(scaled);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s SOURCE.png OUTPUT_DIR NAME SIZE...\n", argv[0]);
    return 2;
  }
  const std::filesystem::path output = argv[2];
  const std::string name = argv[3];

  GError* error = nullptr;
  GdkPixbuf* source = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!source) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error->message);
    g_error_free(error);
    return 1;
  }
  if (gdk_pixbuf_get_width(source) != gdk_pixbuf_get_height(source)) {
    std::fprintf(stderr, "%s is not square\n", argv[1]);
    g_object_unref(source);
    return 1;
  }

  int code = 0;
  for (int i = 4; i < argc && code == 0; ++i) {
    int size = 0;
    if (!parse_size(argv[i], size)) {
      std::fprintf(stderr, "bad size: %s\n", argv[i]);
      code = 2;
    } else if (size > gdk_pixbuf_get_width(source)) {
      // Scaling up would only blur the source; a theme scales a smaller size itself.
      std::fprintf(stderr, "size %d is larger than the source icon\n", size);
      code = 2;
    } else {
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      if (!write_size(source, size, output / folder / "apps" / (name + ".png"))) code = 1;
    }
  }
  g_object_unref(source);
  return code;
}
