#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tessaro/service/core.hpp"

namespace tessaro::service::http {

struct HttpOptions {
  std::optional<std::filesystem::path> ui_dir;  // a built interface folder to serve
  std::vector<std::string> allowed_origins;     // besides loopback pages
  // Worker threads: the pool starts with `threads` and grows to `max_threads` while every one is
  // busy. Each open connection holds a worker, and chat calls wait on AI vendors for minutes.
  size_t threads = 32;
  size_t max_threads = 1024;
  // A kept-open connection holds its worker while it waits for the next request: the worker
  // goes back to the pool after this many requests or this long without one.
  size_t keep_alive_max_count = 100;
  int keep_alive_timeout_seconds = 2;
  // Connections waiting to be accepted; 0 keeps the library's own (5), which a burst of new
  // connections overflows.
  int listen_backlog = 4096;
  size_t max_body_bytes = 64 * 1024 * 1024;
};

// The standalone HTTP front-end: the only code that knows the HTTP library. Requests run in
// parallel on a thread pool; streamed responses are sent chunked.
class HttpServer {
 public:
  HttpServer(Service& service, HttpOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the address; port 0 picks a free port. Returns the port, or nullopt on failure.
  std::optional<int> bind(const std::string& host, int port);
  // Serves until stop(); blocks.
  void run();
  // Serves on a thread of its own (tests, benchmarks).
  void start();
  void stop();

 private:
  struct State;
  std::unique_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace tessaro::service::http
