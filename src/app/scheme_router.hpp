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
  using Run = std::function<void(std::function<void()>)>;

  // Where a file is decompressed, and how its answer gets back to the main thread. The largest
  // scripts take milliseconds to decompress, which the window's thread should spend drawing; both
  // run the work at once when left empty.
  struct Threads {
    Run work;
    Run main;
  };

  SchemeRouter(const AssetTable& assets, ApiHandler api, Threads threads = {})
      : m_assets(assets), m_api(std::move(api)), m_threads(std::move(threads)) {}

  // Main thread.
  void handle(const std::shared_ptr<platform::SchemeRequest>& request) const;

 private:
  const AssetTable& m_assets;
  ApiHandler m_api;
  Threads m_threads;
};

}  // namespace tessaro::app
