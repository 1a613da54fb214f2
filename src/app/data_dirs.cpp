/*
 * Joins the identifier onto each home, then adds the web view data, web view cache and service
 * folder names.
 */
#include "data_dirs.hpp"

namespace tessaro::app {

DataDirs data_dirs(const std::filesystem::path& data_home, const std::filesystem::path& cache_home,
                   const std::string& identifier) {
  const auto data = data_home / identifier;
  return {data / "webview", cache_home / identifier / "webview", data / "service"};
}

}  // namespace tessaro::app
