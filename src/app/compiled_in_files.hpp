#pragma once

#include <span>
#include <string_view>

#include "logic/asset_table.hpp"

// Files compiled into the program by the build (see tools/compile_in).
namespace tessaro::generated {

std::span<const AssetEntry> interface_assets();  // every file of the built interface
std::string_view window_icon_png();              // 512 x 512 RGBA
std::string_view bridge_js();
std::string_view bridge_relay_js();
std::string_view drag_region_js();
std::string_view link_open_js();
std::string_view startup_trace_js();

}  // namespace tessaro::generated
