#pragma once

#include <functional>
#include <memory>

#include "logic/asset_table.hpp"
#include "platform/engine.hpp"

namespace tessaro::app {

// Answers the private scheme: `/api/` goes to the embedded service when there is one, every other
// path to the compiled-in interface files.
class SchemeRouter {
 public:
  using ApiHandler = std::function<void(std::shared_ptr<platform::SchemeRequest>)>;

  SchemeRouter(const AssetTable& assets, ApiHandler api)
      : m_assets(assets), m_api(std::move(api)) {}

  void handle(const std::shared_ptr<platform::SchemeRequest>& request) const;

 private:
  const AssetTable& m_assets;
  ApiHandler m_api;
};

}  // namespace tessaro::app
