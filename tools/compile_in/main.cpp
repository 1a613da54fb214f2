// Build-time generator: turns the built interface folder (or one file) into C++ source.
//   tessaro-compile-in table <folder> <output.cpp> <function>
//   tessaro-compile-in file <file> <output.cpp> <function>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "compile_in.hpp"

namespace fs = std::filesystem;

static std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s table|file <input> <output.cpp> <function>\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const fs::path input = argv[2];
  const fs::path output = argv[3];
  const std::string function = argv[4];
  try {
    std::string source;
    if (mode == "table") {
      source = tessaro::tools::asset_table_source(tessaro::tools::pack_folder(input), function);
    } else if (mode == "file") {
      if (!fs::is_regular_file(input)) throw std::runtime_error("no such file: " + input.string());
      source = tessaro::tools::raw_file_source(read_text(input), function);
    } else {
      throw std::runtime_error("unknown mode " + mode);
    }
    // Unchanged output keeps its time stamp, so nothing downstream rebuilds needlessly.
    if (fs::exists(output) && read_text(output) == source) return 0;
    fs::create_directories(output.parent_path());
    std::ofstream(output, std::ios::binary) << source;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessaro-compile-in: %s\n", error.what());
    return 1;
  }
  return 0;
}
