// tessaro-service: the service on its own, for self-hosting and for browser tests.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "http/http_server.hpp"
#include "storage/postgres_database.hpp"
#include "tessaro/service/core.hpp"

namespace {

// Printed after any parse failure and for --help or -h, after which main exits with status 2.
constexpr const char* kUsage =
    "usage: tessaro-service --listen HOST:PORT --data DIR [--ui DIR] [--allow-origin ORIGIN]...\n"
    "  --listen        address to serve on; port 0 picks a free port (default 127.0.0.1:8080)\n"
    "  --data          folder for the database, the key file and the log\n"
    "  --database      a PostgreSQL address (postgresql://user@host/db) shared by several\n"
    "                  processes; default $TESSARO_DATABASE_URL, else SQLite in --data\n"
    "  --ui            a built interface folder (dist/) to serve beside the API\n"
    "  --allow-origin  a page origin allowed to call the API (loopback pages always are)\n"
    "  --max-body-mb   largest request body accepted (default 64)\n"
    "  --allow-private-vendors  let providers point at loopback, link-local and private-network\n"
    "                  addresses (a model server on this machine or network)\n";

// A field keeps its default when its flag is absent; an empty database means no address was given,
// which parse() may fill from the environment.
struct Arguments {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string data;
  std::string database;
  std::optional<std::string> ui;
  std::vector<std::string> origins;
  size_t max_body_mb = 64;
  bool allow_private_vendors = false;
};

// Splits at the last colon, so an IPv6 host may keep its brackets: "[::1]:8080" gives host "::1"
// and port 8080. On failure args is left as it was.
bool parse_listen(const std::string& text, Arguments& args) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  int port = -1;
  const std::string digits = text.substr(colon + 1);
  // The whole remainder must be digits in 0..65535: ":8080" fails on the empty host and
  // "localhost:80x" on the trailing character; 0 passes so bind() can pick a port.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (host.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 0 ||
      port > 65535) {
    return false;
  }
  args.host = host;
  args.port = port;
  return true;
}

// Every flag but --allow-private-vendors takes the next argument as its value, whatever it looks
// like; a repeated flag overwrites, except --allow-origin, which adds.
std::optional<Arguments> parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") return std::nullopt;
    if (flag == "--allow-private-vendors") {
      args.allow_private_vendors = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::cerr << "missing value for " << flag << "\n";
      return std::nullopt;
    }
    const std::string value = argv[++i];
    if (flag == "--listen") {
      if (!parse_listen(value, args)) {
        std::cerr << "bad --listen address: " << value << "\n";
        return std::nullopt;
      }
    } else if (flag == "--data") {
      args.data = value;
    } else if (flag == "--database") {
      args.database = value;
    } else if (flag == "--ui") {
      args.ui = value;
    } else if (flag == "--allow-origin") {
      args.origins.push_back(value);
    } else if (flag == "--max-body-mb") {
      // Must be a whole positive number with nothing after it: "0", "1.5" and "-3" are all
      // refused.
      auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), args.max_body_mb);
      if (error != std::errc() || end != value.data() + value.size() || args.max_body_mb == 0) {
        std::cerr << "bad --max-body-mb: " << value << "\n";
        return std::nullopt;
      }
    } else {
      std::cerr << "unknown option " << flag << "\n";
      return std::nullopt;
    }
  }
  // --data is required even when a PostgreSQL address is given.
  if (args.data.empty()) {
    std::cerr << "--data is required\n";
    return std::nullopt;
  }
  // The environment is read only when no non-empty --database was given.
  if (args.database.empty()) {
    if (const char* from_environment = std::getenv("TESSARO_DATABASE_URL")) {
      args.database = from_environment;
    }
  }
  if (!args.database.empty() &&
      !tessaro::service::storage::postgres::is_postgres_address(args.database)) {
    std::cerr << "bad --database: expected postgresql://user@host/database\n";
    return std::nullopt;
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = parse(argc, argv);
  if (!args) {
    std::cerr << kUsage;
    return 2;
  }
  // An interface folder without index.html is refused before the database is opened.
  if (args->ui &&
      !std::filesystem::is_regular_file(std::filesystem::path(*args->ui) / "index.html")) {
    std::cerr << "no index.html in " << *args->ui << "\n";
    return 2;
  }

  // Signals are taken by one waiting thread, so stopping the server runs outside a handler.
  sigset_t signals;
  // The mask is set before the service and server start any thread, since new threads inherit it;
  // a signal then stays pending until the waiter's sigwait() takes it.
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A write to a socket the peer has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  using namespace tessaro::service;
  Config config;
  config.data_dir = args->data;
  config.database = args->database;
  // Megabytes to bytes: the default 64 gives 67108864, the same limit later handed to the HTTP
  // front-end.
  config.max_body_bytes = args->max_body_mb * 1024 * 1024;
  config.allow_private_vendors = args->allow_private_vendors;
  std::unique_ptr<Service> service;
  try {
    service = Service::open(config);
  } catch (const std::exception& error) {
    std::cerr << "cannot start: " << error.what() << "\n";
    return 1;
  }

  http::HttpOptions options;
  if (args->ui) options.ui_dir = *args->ui;
  options.allowed_origins = args->origins;
  options.max_body_bytes = config.max_body_bytes;
  http::HttpServer server(*service, options);
  const auto port = server.bind(args->host, args->port);
  if (!port) {
    std::cerr << "cannot listen on " << args->host << ":" << args->port << "\n";
    return 1;
  }
  const bool v6 = args->host.find(':') != std::string::npos;
  std::cerr << "tessaro-service listening on http://" << (v6 ? "[" : "") << args->host
            << (v6 ? "]" : "") << ":" << *port << std::endl;

  // stop() from this thread makes the run() below return on the main thread.
  std::thread waiter([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  });
  server.run();
  // run() also returns when the listener fails; wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  // Joined before server leaves scope, since the waiter holds a reference to it.
  waiter.join();
  return 0;
}
