#pragma once

#include <filesystem>
#include <string>

namespace tessaro::app {

// The per-user folders of the program: `<data home>/com.lumo.tessaro/{webview,service}` and a
// disposable cache beside them.
struct DataDirs {
  std::filesystem::path web_view;
  std::filesystem::path web_view_cache;
  std::filesystem::path service;
};

// `data_home` and `cache_home` as the XDG base directory rules give them (already defaulted).
DataDirs data_dirs(const std::filesystem::path& data_home, const std::filesystem::path& cache_home,
                   const std::string& identifier);

}  // namespace tessaro::app
