#include "scheme_router.hpp"

#include "content_policy.hpp"
#include "tessaro/service/api_path.hpp"

namespace tessaro::app {
namespace {

platform::SchemeRequest::Response file_response(const AssetTable& assets, const std::string& path) {
  auto asset = assets.serve(path);
  if (!asset) return {500, {{"Content-Type", "text/plain; charset=utf-8"}}, asset.error().message};
  platform::SchemeRequest::Response response{
      200,
      {{"Content-Type", asset.value().content_type},
       {"Cache-Control", "no-cache"},
       {"Content-Length", std::to_string(asset.value().bytes.size())}},
      std::move(asset.value().bytes)};
  if (assets::is_document_type(asset.value().content_type))
    response.headers.emplace_back("Content-Security-Policy",
                                  assets::build_content_security_policy());
  return response;
}

}  // namespace

void SchemeRouter::handle(const std::shared_ptr<platform::SchemeRequest>& request) const {
  if (service::is_api_path(request->path())) {
    if (m_api) return m_api(request);
    // The remote build links no service; its page calls the remote service directly, so this
    // answers only a misrouted call, in the service's envelope and language.
    return request->respond({404,
                             {{"Content-Type", "application/json; charset=utf-8"}},
                             R"({"Status":404,"Message":"此版本不含本地服务"})"});
  }
  if (!m_threads.work) return request->respond(file_response(m_assets, request->path()));

  // The request goes along and comes back inside the answer, so it is released on the main thread
  // (where the web view wants it), and only there.
  m_threads.work([&assets = m_assets, main = m_threads.main, request]() mutable {
    auto response =
        std::make_shared<platform::SchemeRequest::Response>(file_response(assets, request->path()));
    auto answer = [request = std::move(request), response]() mutable {
      request->respond(std::move(*response));
    };
    if (main)
      main(std::move(answer));
    else
      answer();
  });
}

}  // namespace tessaro::app
