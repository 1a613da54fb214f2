#pragma once

// The service core: one request in, one response (or a stream of chunks) out. The standalone
// HTTP server and the desktop host's embedded front-end are thin adapters around this.

#include <chrono>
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
  // The peer's IP address as the front-end saw it; empty for the desktop program's own page.
  // Sign-in limits count per address.
  std::string remote_address;
  // Set by a front-end that refused to read a body over Config::max_body_bytes (body then empty);
  // the core answers it like any other oversized body.
  bool body_too_large = false;
};

// Receives the chunks of a streamed response; returns false once the reader has gone away, so
// the producer can stop early. An empty chunk writes nothing and only asks whether the reader
// is still there: a producer waiting on a silent source asks now and then, so it need not wait
// for its next write to learn that nobody reads.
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

// How often one may try to sign in. Counted in the database, so every process serving one data
// folder shares the counts; a day is the 24 hours before now. Addresses are those the front-end
// reports (Request::remote_address); the desktop program's own page counts as one address.
struct SigninLimits {
  // Then the number can neither get a code nor sign in until its oldest wrong code of the day
  // is a day old.
  int wrong_codes_per_number_per_day = 10;
  int codes_per_number_per_day = 10;
  int code_requests_per_address_per_hour = 20;
  int logins_per_address_per_hour = 60;
  // All addresses together; the captcha gets harder as code requests near this.
  int code_requests_per_hour = 1000;
  int logins_per_hour = 5000;
};

struct Config {
  std::filesystem::path data_dir;  // database, key file and log live here
  // A PostgreSQL address (postgresql://user@host/db) shared by every process serving it; empty
  // keeps the records in SQLite in data_dir. The key file and the log stay in data_dir.
  std::string database;
  size_t max_body_bytes = 64 * 1024 * 1024;  // documents carry images as data URLs
  std::shared_ptr<CodeSender> code_sender;   // null: codes go to the log only
  bool log_codes = false;                    // with a code_sender: write codes to the log as well
  // Leading zero bits the sign-in captcha's proof of work must reach: 16 takes a browser a few
  // hundred milliseconds; tests lower it.
  int captcha_difficulty_bits = 16;
  SigninLimits signin_limits;
  // The service's clock; null means the system clock. Tests inject one to expire codes.
  std::function<std::chrono::system_clock::time_point()> now;
  bool log_to_stderr = true;  // the log file in data_dir is always written
  // Providers may point at loopback, link-local and private-network addresses. The desktop
  // program allows it (a local model server is normal there); a shared service should not, or
  // a user's provider could reach the machine and the network behind it.
  bool allow_private_vendors = false;
  // AI vendor calls running at once, in all and per user. Callers wait on them, so a front-end
  // with a fixed pool of request workers needs more workers than `vendor_calls`.
  size_t vendor_calls = 16;
  size_t vendor_calls_per_user = 4;
};

class Service {
 public:
  virtual ~Service() = default;
  // Opens (and migrates) the store in config.data_dir, or the database config.database names.
  // Throws std::runtime_error when the data folder or the database cannot be used.
  static std::unique_ptr<Service> open(Config config);
  // Thread-safe; may block on the store or on an AI vendor, so call it off any UI thread.
  virtual Response handle(const Request& request) = 0;
};

}  // namespace tessaro::service
