#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/engine.hpp"
#include "tessaro/service/core.hpp"
#include "tessaro/service/elastic_pool.hpp"

namespace tessaro::embedded {

// The service inside the desktop process: each `/api/` request of the web view runs on a bounded
// pool of worker threads, and its answer comes back on the main thread; a streamed answer
// reaches the page chunk by chunk through a pipe.
class EmbeddedService {
 public:
  using Opener = std::function<std::unique_ptr<service::Service>()>;

  // Opens the service on a thread of its own, so the window and the web view start meanwhile;
  // requests that come before it is ready wait for it. An opener that throws makes every request
  // fail with 503. `vendor_calls` is the service's Config::vendor_calls: the pool keeps that many
  // workers for calls waiting on vendors and more for everything else.
  EmbeddedService(platform::Engine& engine, Opener open,
                  size_t vendor_calls = service::Config{}.vendor_calls);
  ~EmbeddedService();

  // Main thread.
  void handle(std::shared_ptr<platform::SchemeRequest> request);

  // Stops delivering answers, drops the calls not yet begun and waits up to `limit` for running
  // ones; false when some are still running (a stream the page stopped reading ends on its own
  // when the pipe closes).
  bool shut_down(std::chrono::milliseconds limit);

  size_t workers() const;  // threads of the pool now

 private:
  struct State;
  std::shared_ptr<State> m_state;
  std::unique_ptr<service::ElasticPool> m_pool;
};

}  // namespace tessaro::embedded
