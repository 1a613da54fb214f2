#include "scheme_router.hpp"

#include "content_policy.hpp"
#include "tessaro/service/api_path.hpp"

namespace tessaro::app {

void SchemeRouter::handle(const std::shared_ptr<platform::SchemeRequest>& request) const {
  if (service::is_api_path(request->path())) {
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
  platform::SchemeRequest::Response response{
      200,
      {{"Content-Type", asset.value().content_type},
       {"Cache-Control", "no-cache"},
       {"Content-Length", std::to_string(asset.value().bytes.size())}},
      std::move(asset.value().bytes)};
  if (assets::is_document_type(asset.value().content_type))
    response.headers.emplace_back("Content-Security-Policy",
                                  assets::build_content_security_policy());
  request->respond(std::move(response));
}

}  // namespace tessaro::app
