// The standalone front-end under load and under an oversized upload, on loopback. Figures, not a
// test. Each figure stands beside its baseline from the same run:
//
//  - memory: the process at rest, then its peak after a client offers a 1 GB chunked body (the
//    front-end may hold at most the body limit);
//  - many clients: 64 and 512 clients on kept-open connections and on a new connection per
//    request, throughput and the slowest client's first answer, with the library's own settings
//    (32 fixed workers, 1,000 requests per connection, 5 s idle, backlog 5) as the baseline.
//
//   service-load [--upload-mb N] [--kept-requests N] [--new-requests N]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_service.hpp"
#include "http/http_server.hpp"

namespace {

using namespace tessaro::service;
namespace bench = tessaro::bench;
using Clock = std::chrono::steady_clock;

long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return -1;
}

int connect_loopback(int port) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(sock);
    return -1;
  }
  int yes = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
  // A client that waits longer than this counts as failed (and bounds the run).
  timeval wait{30, 0};
  setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  return sock;
}

bool send_all(int sock, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(sock, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  return true;
}

// Reads one reply with a Content-Length body; false when the connection failed first.
// `closing` tells whether the server will close the connection after it.
bool read_reply(int sock, std::string& buffer, bool* closing = nullptr) {
  for (;;) {
    const size_t end = buffer.find("\r\n\r\n");
    if (end != std::string::npos) {
      const size_t at = buffer.find("Content-Length: ");
      const size_t length = at < end ? std::stoul(buffer.substr(at + 16)) : 0;
      if (buffer.size() >= end + 4 + length) {
        const bool ok = buffer.find("\"Status\":200") != std::string::npos;
        if (closing != nullptr) *closing = buffer.find("Connection: close") < end;
        buffer.erase(0, end + 4 + length);
        return ok;
      }
    }
    char chunk[8192];
    const ssize_t got = ::recv(sock, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(got));
  }
}

// --- memory after a chunked upload -------------------------------------------------------

void upload_figures(Service& core, size_t upload_mb) {
  http::HttpOptions options;  // the default 64 MB body limit
  http::HttpServer server(core, options);
  const int port = server.bind("127.0.0.1", 0).value_or(0);
  server.start();

  const long rest_rss = status_kb("VmRSS");
  const long rest_peak = status_kb("VmHWM");
  const int sock = connect_loopback(port);
  const std::string head =
      "POST /api/vip/update_nickname HTTP/1.1\r\nHost: 127.0.0.1\r\n"
      "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  send_all(sock, head.data(), head.size());
  // One 64 KB chunk sent again and again: the client itself holds nothing.
  const size_t piece = 64 * 1024;
  char size_line[32];
  std::snprintf(size_line, sizeof(size_line), "%zx\r\n", piece);
  const std::string chunk = size_line + std::string(piece, ' ') + "\r\n";
  std::string reply;
  std::thread reader([&] { read_reply(sock, reply); });
  const auto started = Clock::now();
  size_t offered = 0;
  while (offered < upload_mb * 1024 * 1024 && send_all(sock, chunk.data(), chunk.size())) {
    offered += piece;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  ::shutdown(sock, SHUT_RDWR);
  reader.join();
  ::close(sock);
  const long after_rss = status_kb("VmRSS");
  const long after_peak = status_kb("VmHWM");
  server.stop();

  std::printf("chunked upload of %zu MB offered (body limit %zu MB)\n", upload_mb,
              options.max_body_bytes >> 20);
  std::printf("  sent before the service hung up: %8.1f MB in %.2f s\n",
              static_cast<double>(offered) / (1 << 20), seconds);
  std::printf("  memory at rest:      RSS %7.1f MB, peak %7.1f MB\n", rest_rss / 1024.0,
              rest_peak / 1024.0);
  std::printf("  after the attempt:   RSS %7.1f MB, peak %7.1f MB\n", after_rss / 1024.0,
              after_peak / 1024.0);
  std::printf("  peak growth / upload size: %.3f (aim: at most the body limit, %.3f)\n\n",
              (after_peak - rest_peak) / 1024.0 / static_cast<double>(upload_mb),
              static_cast<double>(options.max_body_bytes >> 20) / static_cast<double>(upload_mb));
}

// --- many clients --------------------------------------------------------------------------

struct LoadResult {
  double requests_per_second = 0;
  double slowest_first_ms = 0;
  long failed = 0;
};

// `clients` threads, released together, each making `requests` requests to /api/health: all on
// one kept-open connection, or each on a connection of its own.
LoadResult run_load(int port, int clients, int requests, bool kept_open) {
  const std::string request = std::string("POST /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                              (kept_open ? "" : "Connection: close\r\n") +
                              "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
  std::atomic<long> done{0};
  std::atomic<long> failed{0};
  std::atomic<bool> go{false};
  std::vector<double> first_ms(static_cast<size_t>(clients), 0);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(clients));
  Clock::time_point started;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      while (!go.load()) std::this_thread::yield();
      int sock = -1;
      std::string buffer;
      for (int r = 0; r < requests; ++r) {
        if (sock < 0) sock = connect_loopback(port);
        bool closing = false;
        const bool ok = sock >= 0 && send_all(sock, request.data(), request.size()) &&
                        read_reply(sock, buffer, &closing);
        if (r == 0) {
          first_ms[static_cast<size_t>(c)] =
              std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
        (ok ? done : failed).fetch_add(1);
        // A kept-open connection is opened again when the server ends it, as clients do.
        if (!kept_open || !ok || closing) {
          if (sock >= 0) ::close(sock);
          sock = -1;
          buffer.clear();
        }
      }
      if (sock >= 0) ::close(sock);
    });
  }
  started = Clock::now();
  go = true;
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return {static_cast<double>(done) / seconds, *std::max_element(first_ms.begin(), first_ms.end()),
          failed.load()};
}

void load_figures(Service& core, int kept_requests, int new_requests) {
  http::HttpOptions library;  // what the front-end used to run with
  library.threads = 32;
  library.max_threads = 32;
  library.keep_alive_max_count = 1000;
  library.keep_alive_timeout_seconds = 5;
  library.listen_backlog = 0;
  const http::HttpOptions now;

  std::printf("%-7s %-8s %-9s %12s %12s %8s\n", "clients", "conn.", "settings", "req/s",
              "slowest 1st", "failed");
  for (const int clients : {64, 512}) {
    for (const bool kept_open : {true, false}) {
      const int requests = kept_open ? kept_requests : new_requests;
      LoadResult results[2];
      for (int which = 0; which < 2; ++which) {
        http::HttpServer server(core, which == 0 ? library : now);
        const int port = server.bind("127.0.0.1", 0).value_or(0);
        server.start();
        results[which] = run_load(port, clients, requests, kept_open);
        server.stop();
        std::printf("%-7d %-8s %-9s %12.0f %9.1f ms %8ld\n", clients, kept_open ? "kept" : "new",
                    which == 0 ? "library" : "now", results[which].requests_per_second,
                    results[which].slowest_first_ms, results[which].failed);
      }
      std::printf("        ratio now / library: throughput %.2f, slowest first answer %.3f\n",
                  results[1].requests_per_second / results[0].requests_per_second,
                  results[1].slowest_first_ms / std::max(0.001, results[0].slowest_first_ms));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t upload_mb = 1024;
  int kept_requests = 200;
  int new_requests = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--upload-mb")) upload_mb = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--kept-requests"))
      kept_requests = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--new-requests")) new_requests = std::max(1, std::atoi(argv[i + 1]));
  }
  auto fixture = bench::open_bench_service("tessaro-load");
  upload_figures(*fixture.core, upload_mb);
  load_figures(*fixture.core, kept_requests, new_requests);
  fixture.close();
  return 0;
}
