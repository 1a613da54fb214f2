#include "scheme_router.hpp"

namespace tessaro::app {

bool is_api_path(std::string_view path) {
  return path.rfind("/api/", 0) == 0 || path == "/api";
}

void SchemeRouter::handle(const std::shared_ptr<platform::SchemeRequest>& request) const {
  if (is_api_path(request->path())) {
    if (m_api) return m_api(request);
    return request->respond({404,
                             {{"Content-Type", "application/json"}},
                             R"({"Status":404,"Message":"no service is embedded in this build"})"});
  }
  auto asset = m_assets.serve(request->path());
  if (!asset) {
    return request->respond(
        {500, {{"Content-Type", "text/plain; charset=utf-8"}}, asset.error().message});
  }
  request->respond({200,
                    {{"Content-Type", asset.value().content_type},
                     {"Cache-Control", "no-cache"},
                     {"Content-Length", std::to_string(asset.value().bytes.size())}},
                    std::move(asset.value().bytes)});
}

}  // namespace tessaro::app
