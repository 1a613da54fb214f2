#pragma once

// The service core: one request in, one response (or a stream of chunks) out. The standalone
// HTTP server and the desktop host's embedded front-end are thin adapters around this.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::service {

struct Request {
  std::string method;                          // "POST", "GET", "OPTIONS", ...
  std::string path;                            // "/api/vip/login", without query
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
};

// Receives the chunks of a streamed response; returns false once the reader has gone away, so
// the producer can stop early.
using ChunkSink = std::function<bool(std::string_view chunk)>;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::string body;
  // When set, the body is produced by calling this once (on the caller's thread) with a sink;
  // `body` is then ignored.
  std::function<void(const ChunkSink&)> stream;
};

// Delivers sign-in codes. Implementations must not block for long.
class CodeSender {
 public:
  virtual ~CodeSender() = default;
  virtual void send(const std::string& phone, const std::string& code) = 0;
};

struct Config {
  std::filesystem::path data_dir;            // database, key file and log live here
  size_t max_body_bytes = 64 * 1024 * 1024;  // documents carry images as data URLs
  std::shared_ptr<CodeSender> code_sender;   // null: codes go to the log only
};

class Service {
 public:
  virtual ~Service() = default;
  // Opens (and migrates) the store in config.data_dir. Throws std::runtime_error when the data
  // folder cannot be used.
  static std::unique_ptr<Service> open(Config config);
  // Thread-safe; may block on the store or on an AI vendor, so call it off any UI thread.
  virtual Response handle(const Request& request) = 0;
};

}  // namespace tessaro::service
