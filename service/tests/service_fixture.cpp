/*
 * Builds an in-process service behind its HTTP server on a loopback port, with request helpers
 * that turn each HTTP result into a Reply. The TestService constructor makes a temporary data
 * folder and, when a PostgreSQL cluster is named, a fresh database. It puts a capturing code
 * sender and a clock shifted by a shared offset into the Config, opens the service, and binds a
 * free port before starting the server. Each helper opens a new httplib client to that port and
 * passes the result through read, so a transport failure fails the test. The destructor stops the
 * server before the service, then removes the folder and database.
 */
#include "service_fixture.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "account/captcha.hpp"
#include "postgres_test_database.hpp"

namespace tessaro::service::testing {

// mkdtemp replaces the trailing six X characters in place and creates the folder, which is why the
// pattern is a writable std::string passed through data(). For example, stem
// "tessaro-service-test" becomes something like tessaro-service-test-Ab12Cd under the temp
// directory. The caller owns removing it, and a failure throws runtime_error.
std::filesystem::path make_temp_dir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// A missing header and an empty one both come back as an empty string.
std::string Reply::header(const std::string& name) const {
  auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

TestService::TestService(Options options) : m_data_dir(make_temp_dir("tessaro-service-test")) {
  Config config;
  config.data_dir = m_data_dir;
  // Without a named cluster, m_database stays empty; the empty Config.database, stored_text and
  // the destructor all take that to mean the records are in the data folder.
  if (postgres_cluster_named()) m_database = fresh_postgres_database();
  config.database = m_database;
  config.code_sender = m_sender;
  // A low base difficulty keeps the brute-force search in solved_captcha short.
  config.captcha_difficulty_bits = 8;
  config.max_body_bytes = options.max_body_bytes;
  config.log_to_stderr = false;
  config.signin_limits = options.signin_limits;
  config.allow_private_vendors = options.allow_private_vendors;
  config.vendor_calls = options.vendor_calls;
  config.vendor_calls_per_user = options.vendor_calls_per_user;
  // The clock captures the shared_ptr instead of this, so the atomic offset stays alive as long as
  // the service holds the clock. The offset is atomic because server threads read it while the
  // test thread calls advance(). For example, after advance(61s) every read returns wall time plus
  // 61 s.
  config.now = [offset = m_offset_holder, hook = options.after_clock_read] {
    const auto now = std::chrono::system_clock::now() + std::chrono::seconds(offset->load());
    if (hook) hook();
    return now;
  };
  // The Config must be complete, clock and sender included, before the service opens.
  m_service = Service::open(config);
  http::HttpOptions http_options;
  http_options.ui_dir = options.ui_dir;
  http_options.max_body_bytes = options.max_body_bytes;
  http_options.threads = 8;
  // The server keeps a reference to *m_service, so m_service must outlive m_server; the destructor
  // resets them in that order.
  m_server = std::make_unique<http::HttpServer>(*m_service, http_options);
  // Port 0 asks the system for any free port. An empty optional from bind becomes 0, which counts
  // as failure.
  m_port = m_server->bind("127.0.0.1", 0).value_or(0);
  if (m_port == 0) throw std::runtime_error("cannot bind a loopback port");
  m_server->start();
}

// The server stops first, so no handler thread uses the service while it closes. The service
// closes next, so its files are released before the folder is removed. remove_all reports through
// an error code that is ignored, so a leftover folder never throws from a destructor.
TestService::~TestService() {
  m_server.reset();
  m_service.reset();
  std::error_code ignored;
  std::filesystem::remove_all(m_data_dir, ignored);
  // Each service's database is as big as an empty cluster's template: a whole suite's would
  // fill the disk.
  if (!m_database.empty()) {
    // A failed drop is reported as a test failure, not rethrown, because an exception escaping a
    // destructor would terminate the run.
    try {
      drop_postgres_database(m_database);
    } catch (const std::exception& failure) {
      ADD_FAILURE() << "cannot remove the test database: " << failure.what();
    }
  }
}

// Appends the raw bytes of each top-level entry of the data folder in directory order, then the
// database text when PostgreSQL is used. The order is unspecified, so the result suits substring
// searches only.
std::string TestService::stored_text() {
  std::string all;
  for (const auto& entry : std::filesystem::directory_iterator(m_data_dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (!m_database.empty()) all += postgres_database_text(m_database);
  return all;
}

namespace {

// A request that got no reply adds a failure and returns a default Reply (http 0, null body), so
// the caller's own checks fail instead of crashing. Parsing with exceptions off marks non-JSON as
// discarded; it is swapped for null so status() gives -1 and message() gives "".
Reply read(const httplib::Result& result) {
  Reply reply;
  if (!result) {
    ADD_FAILURE() << "request failed: " << httplib::to_string(result.error());
    return reply;
  }
  reply.http = result->status;
  reply.text = result->body;
  reply.headers = result->headers;
  reply.body = json::parse(result->body, nullptr, false);
  if (reply.body.is_discarded()) reply.body = nullptr;
  return reply;
}

}  // namespace

// The extra headers are copied so Authorization can be added without touching the caller's set; an
// empty token sends none. The body is sent as given, which lets a test send text that is not JSON.
Reply TestService::post_raw(const std::string& path, const std::string& raw_body,
                            const std::string& token, const httplib::Headers& extra) {
  httplib::Client client("127.0.0.1", m_port);
  httplib::Headers headers = extra;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return read(client.Post(path.c_str(), headers, raw_body, "application/json"));
}

Reply TestService::post_from(const std::string& source_address, const std::string& path,
                             const json& body) {
  httplib::Client client("127.0.0.1", m_port);
  client.set_interface(source_address);  // an address is taken as the one to bind
  return read(client.Post(path.c_str(), body.dump(), "application/json"));
}

// Sends the request with no body, for methods and headers that post does not cover.
Reply TestService::send(const std::string& method, const std::string& path,
                        const httplib::Headers& headers) {
  httplib::Client client("127.0.0.1", m_port);
  httplib::Request request;
  request.method = method;
  request.path = path;
  request.headers = headers;
  return read(client.send(request));
}

// The challenge is requested from source_address when one is given, so it counts against that
// client. Decimal strings 0, 1, 2, ... are tried until meets_difficulty accepts one, at the bits
// the reply announced.
json TestService::solved_captcha(const std::string& source_address) {
  const Reply issued =
      source_address.empty()
          ? post("/api/vip/captcha/challenge", json::object())
          : post_from(source_address, "/api/vip/captcha/challenge", json::object());
  EXPECT_EQ(issued.status(), 200);
  const std::string challenge = issued.body.value("challenge", "");
  const int bits = issued.body.value("bits", 0);
  for (uint64_t n = 0;; ++n) {
    if (account::meets_difficulty(challenge, std::to_string(n), bits)) {
      return {{"challenge", challenge}, {"solution", std::to_string(n)}};
    }
  }
}

std::string TestService::sign_in(const std::string& phone) {
  const Reply sent =
      post("/api/vip/send_login_sms", json{{"tel", phone}, {"validate_info", solved_captcha()}});
  // EXPECT rather than ASSERT lets the remaining steps run; an empty token then comes back for the
  // caller's checks to catch.
  EXPECT_EQ(sent.http, 200) << sent.text;
  const auto code = m_sender->last(phone);
  EXPECT_TRUE(code.has_value());
  const Reply login =
      post("/api/vip/login", json{{"tel", phone}, {"code", code.value_or("")}, {"deviceid", "d"}});
  EXPECT_EQ(login.status(), 200) << login.text;
  // The token is empty when the login body is not a JSON object.
  return login.body.is_object() ? login.body.value("token", "") : "";
}

int64_t TestService::user_id_of(const std::string& token) {
  const Reply profile = post("/api/vip/user_profile", json::object(), token);
  return profile.body.is_object() ? profile.body["UserProfile"].value("userid", int64_t{0}) : 0;
}

// Returns the provider_id from the reply, or 0 when it has none; a non-200 envelope status fails
// the test.
int64_t add_fake_provider(TestService& service, const std::string& token,
                          const std::string& baseurl, const FakeProvider& fields) {
  const Reply reply = service.post("/api/vip/lumo_chat/create_provider",
                                   json{{"provider", "fake"},
                                        {"provider_name", "Fake"},
                                        {"key", fields.key},
                                        {"secret", ""},
                                        {"baseurl", baseurl},
                                        {"organization", fields.organization},
                                        {"project", fields.project},
                                        {"IsContentArray", fields.content_array},
                                        {"provider_icon", ""}},
                                   token);
  EXPECT_EQ(reply.status(), 200) << reply.text;
  return reply.body.value("provider_id", int64_t{0});
}

int64_t add_fake_model(TestService& service, const std::string& token, const std::string& label,
                       const std::string& type) {
  // The vendor-side name is the label plus "-vendor"; for example "m1" becomes "m1-vendor".
  const Reply reply = service.post("/api/vip/lumo_chat/create_model",
                                   json{{"model_label", label},
                                        {"model_value", label + "-vendor"},
                                        {"model_type", type},
                                        {"model_provider", "fake"}},
                                   token);
  EXPECT_EQ(reply.status(), 200) << reply.text;
  return reply.body.value("model_id", int64_t{0});
}

}  // namespace tessaro::service::testing
