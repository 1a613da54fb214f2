// Throughput of one small authenticated call (the profile read: token check + one row) beside
// a handler that returns a fixed envelope, on the same server in the same run. Figures, not a
// test: prints requests per second for each and their ratio.
//
//   service-throughput [--threads N] [--seconds S] [--rounds R]

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench_service.hpp"
#include "http/http_server.hpp"

namespace {

using namespace tessaro::service;
namespace bench = tessaro::bench;
using nlohmann::json;

// Requests per second of `threads` keep-alive clients posting to `path` for `seconds`.
double measure(int port, const std::string& path, const std::string& token, int threads,
               double seconds) {
  std::atomic<long> done{0};
  std::atomic<long> failed{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < threads; ++i) {
    clients.emplace_back([&] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      httplib::Headers headers;
      if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
      while (!stop.load(std::memory_order_relaxed)) {
        auto result = client.Post(path.c_str(), headers, "{}", "application/json");
        if (result && result->status == 200 &&
            result->body.find("\"Status\":200") != std::string::npos) {
          done.fetch_add(1, std::memory_order_relaxed);
        } else {
          failed.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& client : clients) client.join();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (failed > 0) std::fprintf(stderr, "%s: %ld failed requests\n", path.c_str(), failed.load());
  return static_cast<double>(done) / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 4;
  double seconds = 3;
  int rounds = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--threads")) threads = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::max(0.2, std::atof(argv[i + 1]));
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::max(1, std::atoi(argv[i + 1]));
  }

  auto fixture = bench::open_bench_service("tessaro-bench");
  const std::string token = bench::sign_in(fixture, "13800138000");
  if (token.empty()) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }

  http::HttpOptions options;
  options.threads = static_cast<size_t>(threads) * 2;
  http::HttpServer server(*fixture.core, options);
  const int port = server.bind("127.0.0.1", 0).value_or(0);
  server.start();

  // Alternate the two so drift of the machine touches both alike; report medians.
  measure(port, "/api/health", "", threads, 0.5);  // warm-up
  std::vector<double> fixed, authenticated;
  for (int r = 0; r < rounds; ++r) {
    fixed.push_back(measure(port, "/api/health", "", threads, seconds));
    authenticated.push_back(measure(port, "/api/vip/user_profile", token, threads, seconds));
  }
  server.stop();
  fixture.close();

  const double base = bench::median(fixed);
  const double auth = bench::median(authenticated);
  std::printf("clients: %d, %d rounds of %.1f s each\n", threads, rounds, seconds);
  std::printf("fixed envelope (/api/health):                 %10.0f req/s\n", base);
  std::printf("authenticated profile (/api/vip/user_profile): %10.0f req/s\n", auth);
  std::printf("ratio authenticated / fixed: %.2f (aim: at least 0.50)\n", auth / base);
  return 0;
}
