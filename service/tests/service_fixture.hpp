#pragma once

// Starts the real service behind its HTTP front-end on a loopback port, with a throw-away data
// folder, a code sender that keeps what it sent, and a clock the test can move. When the run
// names a PostgreSQL test cluster (TESSARO_TEST_POSTGRES), each service keeps its records in a
// fresh database there instead of in the folder, so the same tests cover both engines.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "http/http_server.hpp"
#include "tessaro/service/core.hpp"

namespace tessaro::service::testing {

using nlohmann::json;

class CapturingSender final : public CodeSender {
 public:
  void send(const std::string& phone, const std::string& code) override {
    std::lock_guard lock(m_mutex);
    m_codes[phone] = code;
    ++m_count;
  }
  std::optional<std::string> last(const std::string& phone) {
    std::lock_guard lock(m_mutex);
    auto found = m_codes.find(phone);
    if (found == m_codes.end()) return std::nullopt;
    return found->second;
  }
  int count() {
    std::lock_guard lock(m_mutex);
    return m_count;
  }

 private:
  std::mutex m_mutex;
  std::map<std::string, std::string> m_codes;
  int m_count = 0;
};

struct Reply {
  int http = 0;
  json body;  // null when the body was not JSON
  std::string text;
  std::string header(const std::string& name) const;
  httplib::Headers headers;
  int status() const { return body.is_object() ? body.value("Status", -1) : -1; }
  std::string message() const { return body.is_object() ? body.value("Message", "") : ""; }
};

// A running service. Construct in a test or a fixture; stops when destroyed.
class TestService {
 public:
  struct Options {
    size_t max_body_bytes = 1024 * 1024;
    std::optional<std::filesystem::path> ui_dir;
    // The fake vendors listen on loopback.
    bool allow_private_vendors = true;
    size_t vendor_calls = Config{}.vendor_calls;
    size_t vendor_calls_per_user = Config{}.vendor_calls_per_user;
    SigninLimits signin_limits = {};
    // Runs each time the service reads its clock, after the time is taken: a test can hold a
    // request there, already stamped with the time it arrived.
    std::function<void()> after_clock_read;
  };
  TestService() : TestService(Options{}) {}
  explicit TestService(Options options);
  ~TestService();

  Reply post_raw(const std::string& path, const std::string& raw_body,
                 const std::string& token = {}, const httplib::Headers& extra = {});
  Reply post(const std::string& path, const json& body, const std::string& token = {}) {
    return post_raw(path, body.dump(), token);
  }
  // From another loopback address (127.0.0.2 and so on), as a second client machine would.
  Reply post_from(const std::string& source_address, const std::string& path, const json& body);
  Reply send(const std::string& method, const std::string& path, const httplib::Headers& headers);

  // A solved captcha result, as the page's captcha object returns it.
  json solved_captcha(const std::string& source_address = {});
  // Runs the whole sign-in and returns the token; fails the test when any step is refused.
  std::string sign_in(const std::string& phone);
  int64_t user_id_of(const std::string& token);

  void advance(std::chrono::seconds by) { m_offset += by.count(); }
  CapturingSender& codes() { return *m_sender; }
  Service& core() { return *m_service; }
  int port() const { return m_port; }
  const std::filesystem::path& data_dir() const { return m_data_dir; }
  // The PostgreSQL database the records are in; empty when they are in SQLite in data_dir().
  const std::string& database() const { return m_database; }
  // Everything the service has stored (the data folder's files and, on PostgreSQL, every row),
  // as text, for checking what is never kept in the clear.
  std::string stored_text();

 private:
  std::filesystem::path m_data_dir;
  std::string m_database;
  std::shared_ptr<std::atomic<int64_t>> m_offset_holder = std::make_shared<std::atomic<int64_t>>(0);
  std::atomic<int64_t>& m_offset = *m_offset_holder;
  std::shared_ptr<CapturingSender> m_sender = std::make_shared<CapturingSender>();
  std::unique_ptr<Service> m_service;
  std::unique_ptr<http::HttpServer> m_server;
  int m_port = 0;
};

std::filesystem::path make_temp_dir(const std::string& stem);

// A provider with the identifier "fake" at `baseurl` (a fake vendor's), made through the model
// paths with the settings page's fields. A refusal fails the test.
struct FakeProvider {
  std::string key = "sk-alice-0123456789";
  std::string organization;
  std::string project;
  int content_array = 1;  // IsContentArray
};
// The provider's id.
int64_t add_fake_provider(TestService& service, const std::string& token,
                          const std::string& baseurl, const FakeProvider& fields = {});
// A model labelled `label` on that provider, `label`-vendor at the vendor; its id.
int64_t add_fake_model(TestService& service, const std::string& token, const std::string& label,
                       const std::string& type = "openai");

}  // namespace tessaro::service::testing
