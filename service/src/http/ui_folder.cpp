/*
 * Serves the files of a built interface folder: serve() lets the asset resolver pick a key for the
 * request path, testing candidates with exists(), then reads that file whole and answers it with
 * its content type, a security policy for documents and a cache rule; a key whose file cannot be
 * opened gets a plain-text 404.
 */
#include "http/ui_folder.hpp"

#include <fstream>
#include <iterator>

#include "asset_path.hpp"
#include "content_policy.hpp"

namespace tessaro::service::http {

// Made canonical once, so exists() can compare its canonical candidates against it.
UiFolder::UiFolder(std::filesystem::path root)
    : m_root(std::filesystem::weakly_canonical(std::move(root))) {}

// Keys start with '/'. Any segment starting with a dot is refused, which covers "/.." and "/.env";
// a symlink that leads outside is caught by the relative-path check.
bool UiFolder::exists(const std::string& key) const {
  // Keys come from the request: no way out of the folder, no hidden files.
  if (key.find('\0') != std::string::npos || key.find('\\') != std::string::npos ||
      key.find("/.") != std::string::npos) {
    return false;
  }
  std::error_code error;
  const auto file = std::filesystem::weakly_canonical(m_root / key.substr(1), error);
  if (error) return false;
  const auto relative = file.lexically_relative(m_root);
  if (relative.empty() || *relative.begin() == "..") return false;
  return std::filesystem::is_regular_file(file, error);
}

Response UiFolder::serve(const std::string& path, bool head) const {
  Response response;
  const std::string key =
      assets::resolve_asset_key(path, [this](const std::string& k) { return exists(k); });
  std::ifstream in(m_root / key.substr(1), std::ios::binary);
  if (!in) {
    response.status = 404;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.body = "interface not found";
    return response;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string type = assets::content_type_for(key, bytes);
  // For example "text/html" becomes "text/html; charset=utf-8".
  if (type.rfind("text/", 0) == 0 || type == "application/json") type += "; charset=utf-8";
  response.headers.emplace_back("Content-Type", type);
  // The same policy the desktop host serves its documents with.
  if (assets::is_document_type(type))
    response.headers.emplace_back("Content-Security-Policy",
                                  assets::build_content_security_policy());
  // Built script and style names carry a content hash; everything else may change.
  response.headers.emplace_back("Cache-Control", key.rfind("/assets/", 0) == 0
                                                     ? "public, max-age=31536000, immutable"
                                                     : "no-cache");
  // HEAD keeps every header but sends no body.
  if (!head) response.body = std::move(bytes);
  return response;
}

}  // namespace tessaro::service::http
