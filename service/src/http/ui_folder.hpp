#pragma once

#include <filesystem>
#include <string>

#include "tessaro/service/core.hpp"

namespace tessaro::service::http {

// A built interface folder served with the host's request-path rules: files as they are,
// every other path answered with index.html so the interface's router decides.
class UiFolder {
 public:
  explicit UiFolder(std::filesystem::path root);
  Response serve(const std::string& path, bool head) const;

 private:
  bool exists(const std::string& key) const;
  std::filesystem::path m_root;
};

}  // namespace tessaro::service::http
