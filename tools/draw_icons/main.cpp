// Draws the Tessaro logo: a rounded square in the product gradient holding a 3 x 3 mosaic whose
// bright tiles form a "T". Writes the window icon, the interface's logo, favicon and .ico.
//   tessaro-draw-icons <repository root>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One cell of the 3 x 3 mosaic: its column and row from the top left, and whether it is opaque or
// drawn at kDimAlpha.
struct Tile {
  int column;
  int row;
  bool bright;
};

// Both draw and tiles_svg iterate this table, so the bitmap and SVG icons show the same pattern.
constexpr Tile kTiles[] = {{0, 0, true},  {1, 0, true},  {2, 0, true}, {0, 1, false}, {1, 1, true},
                           {2, 1, false}, {0, 2, false}, {1, 2, true}, {2, 2, false}};

// Geometry as fractions of the icon's side, shared by the bitmap and SVG outputs.
constexpr double kCorner = 0.22;
constexpr double kMargin = 0.2;
constexpr double kGap = 0.045;
constexpr double kTileCorner = 0.035;
// The SVG writers pass this divided by 64 because number multiplies by 64, so 0.3 comes out as
// "0.3".
constexpr double kDimAlpha = 0.3;

// Three tiles and two gaps fill the side between the margins: (1 - 0.4 - 0.09) / 3 = 0.17. Columns
// then start at 0.2, 0.415 and 0.63, and the last ends at 0.8.
double tile_size() {
  return (1.0 - 2 * kMargin - 2 * kGap) / 3;
}

// Traces the outline clockwise from the top-right corner as four quarter arcs joined by straight
// edges. The new sub-path keeps it apart from any earlier path; r must be at most half of w and h.
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

cairo_surface_t* draw(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // After this scale every coordinate is a fraction of the side, so one set of constants serves
  // every pixel size.
  cairo_scale(cr, size, size);
  // Runs left edge to right edge, like the SVG gradient's x1=0 to x2=1 in bounding-box units.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 1, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0x3b / 255.0, 0x82 / 255.0, 0xf6 / 255.0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0xa8 / 255.0, 0x55 / 255.0, 0xf7 / 255.0);
  rounded_rect(cr, 0, 0, 1, 1, kCorner);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  const double t = tile_size();
  for (const Tile& tile : kTiles) {
    rounded_rect(cr, kMargin + tile.column * (t + kGap), kMargin + tile.row * (t + kGap), t, t,
                 kTileCorner);
    cairo_set_source_rgba(cr, 1, 1, 1, tile.bright ? 1.0 : kDimAlpha);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // Finishes pending drawing before write_png or write_ico reads the pixels; the caller destroys
  // the surface.
  cairo_surface_flush(surface);
  return surface;
}

void write_png(int size, const std::string& path) {
  cairo_surface_t* surface = draw(size);
  // A failed write is only reported, and the remaining outputs are still written.
  if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS)
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  cairo_surface_destroy(surface);
}

// Little-endian, as .ico stores its numbers: put32(out, 22) appends 16 00 00 00.
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(v & 0xff);
  out.push_back(v >> 8);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(v >> (8 * i) & 0xff);
}

// One 16 x 16 image as a 32-bit bitmap (straight alpha, bottom-up) inside an .ico container.
void write_ico(const std::string& path) {
  constexpr int kSize = 16;
  cairo_surface_t* surface = draw(kSize);
  const uint8_t* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const uint32_t mask_bytes = kSize * 4;  // 1 bit per pixel, rows padded to 4 bytes
  // 40 header bytes, 1024 colour bytes and 64 mask bytes: 1128 in all.
  const uint32_t image_bytes = 40 + kSize * kSize * 4 + mask_bytes;
  std::vector<uint8_t> out;
  put16(out, 0), put16(out, 1), put16(out, 1);
  out.insert(out.end(), {kSize, kSize, 0, 0});
  // The offset 22 is the 6-byte header plus the 16-byte entry, so the bitmap follows directly.
  put16(out, 1), put16(out, 32), put32(out, image_bytes), put32(out, 22);
  // The stated height is doubled because the bitmap covers the colour rows and the mask.
  put32(out, 40), put32(out, kSize), put32(out, kSize * 2), put16(out, 1), put16(out, 32);
  put32(out, 0), put32(out, kSize * kSize * 4), put32(out, 0), put32(out, 0), put32(out, 0),
      put32(out, 0);
  for (int y = kSize - 1; y >= 0; --y) {
    for (int x = 0; x < kSize; ++x) {
      // Cairo stores native-endian words with premultiplied alpha, so shifts find alpha in the top
      // byte and blue in the lowest on any byte order.
      uint32_t p = *reinterpret_cast<const uint32_t*>(pixels + y * stride + x * 4);
      uint8_t a = p >> 24;
      // Undoes premultiplication: with a = 128, a stored 64 becomes 127; a fully transparent pixel
      // gets 0.
      auto straight = [a](uint8_t c) { return a ? static_cast<uint8_t>(c * 255 / a) : 0; };
      out.push_back(straight(p & 0xff));
      out.push_back(straight(p >> 8 & 0xff));
      out.push_back(straight(p >> 16 & 0xff));
      out.push_back(a);
    }
  }
  // An all-zero mask leaves transparency to the alpha channel.
  out.insert(out.end(), mask_bytes, 0);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), out.size());
  cairo_surface_destroy(surface);
}

// Maps a fraction to the 64-unit view box with two decimals, then trims trailing zeros: 0.2 gives
// "12.80", then "12.8". The dot stops the trim, so "10.00" becomes "10".
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v * 64);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The bright and dim attribute text goes into each rect, so the coloured logo and the plain mark
// share one geometry.
std::string tiles_svg(const std::string& bright, const std::string& dim) {
  std::string out;
  const double t = tile_size();
  for (const Tile& tile : kTiles) {
    out += "  <rect x=\"" + number(kMargin + tile.column * (t + kGap)) + "\" y=\"" +
           number(kMargin + tile.row * (t + kGap)) + "\" width=\"" + number(t) + "\" height=\"" +
           number(t) + "\" rx=\"" + number(kTileCorner) + "\" " + (tile.bright ? bright : dim) +
           "/>\n";
  }
  return out;
}

void write_svgs(const std::string& folder) {
  // The mark's view box 8 8 48 48 frames the tiles, which span 12.8 to 51.2. Its bright tiles
  // inherit currentColor, and its dim ones only lower the opacity.
  std::ofstream(folder + "/tessaro.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 64\" width=\"64\" "
         "height=\"64\">\n"
         "  <defs>\n"
         "    <linearGradient id=\"tessaro-gradient\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\">\n"
         "      <stop offset=\"0\" stop-color=\"#3b82f6\"/>\n"
         "      <stop offset=\"1\" stop-color=\"#a855f7\"/>\n"
         "    </linearGradient>\n"
         "  </defs>\n"
         "  <rect width=\"64\" height=\"64\" rx=\"" +
             number(kCorner) + "\" fill=\"url(#tessaro-gradient)\"/>\n" +
             tiles_svg("fill=\"#fff\"",
                       "fill=\"#fff\" fill-opacity=\"" + number(kDimAlpha / 64) + "\"") +
             "</svg>\n";
  // The mark alone, in the text colour of wherever it is placed.
  std::ofstream(folder + "/tessaro-mark.svg")
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"8 8 48 48\" width=\"48\" "
         "height=\"48\" fill=\"currentColor\">\n" +
             tiles_svg("", "fill-opacity=\"" + number(kDimAlpha / 64) + "\"") + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The root defaults to the working folder; the output folders must already exist.
  const std::string root = argc > 1 ? argv[1] : ".";
  write_png(512, root + "/icons/tessaro-512.png");
  write_png(256, root + "/ui/public/tessaro.png");
  write_ico(root + "/ui/public/images/16x16.ico");
  write_svgs(root + "/ui/public/images");
  return 0;
}
