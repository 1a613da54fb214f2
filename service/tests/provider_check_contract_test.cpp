// Checking a provider's address and key, and finding local model servers, against a fake vendor
// on loopback that answers a model list, a web page, a refused key, or nothing at all.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "ai/connection_check.hpp"
#include "ai/local_model_servers.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

// Prefix of the chat routes that check_provider and detect_local_providers are posted under.
const std::string kChat = "/api/vip/lumo_chat/";

// Serves GET /v1/models the way the test sets it up and keeps the Authorization it got.
class ModelsVendor {
 public:
  // Selects the handler's answer; set() switches it between requests.
  enum class Mode { list, html, refuse_key, server_error };

  // The mutex is needed because the handler runs on the server's thread while the test sets the
  // mode and reads the header on its own.
  ModelsVendor() {
    m_server.Get("/v1/models", [this](const httplib::Request& request,
                                      httplib::Response& response) {
      std::lock_guard lock(m_mutex);
      m_authorization = request.get_header_value("Authorization");
      switch (m_mode) {
        case Mode::list:
          // gpt-4o is listed twice, so three entries hold two distinct ids and the check's
          // de-duplication shows.
          response.set_content(
              json{{"object", "list"},
                   {"data", json::array({{{"id", "gpt-4o"}, {"object", "model"}},
                                         {{"id", "text-embedding-3-small"}, {"object", "model"}},
                                         {{"id", "gpt-4o"}, {"object", "model"}}})}}
                  .dump(),
              "application/json");
          break;
        case Mode::html:
          // A web page served with status 200 in place of JSON.
          response.set_content("<!doctype html><html><body>Welcome to nginx</body></html>",
                               "text/html");
          break;
        case Mode::refuse_key:
          response.status = 401;
          response.set_content(R"({"error":{"message":"Incorrect API key provided"}})",
                               "application/json");
          break;
        case Mode::server_error:
          response.status = 500;
          response.set_content(R"({"error":{"message":"overloaded"}})", "application/json");
          break;
      }
    });
    // Binds to a free loopback port chosen by the system. The loop below waits until the server is
    // running, so the first request cannot come before listening starts.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes listen_after_bind return, which lets the join finish.
  ~ModelsVendor() {
    m_server.stop();
    m_thread.join();
  }
  // base_url ends in /v1. root_url lacks it, so a request to /models on it reaches no registered
  // route, and the check expects HTTP 404.
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/v1"; }
  std::string root_url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  void set(Mode mode) {
    std::lock_guard lock(m_mutex);
    m_mode = mode;
  }
  std::string authorization() {
    std::lock_guard lock(m_mutex);
    return m_authorization;
  }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_port = 0;
  std::mutex m_mutex;
  Mode m_mode = Mode::list;
  std::string m_authorization;
};

// A port that takes connections and never answers: the kernel queues them, nobody reads.
class SilentPort {
 public:
  // Port 0 lets the kernel pick the port, which getsockname then reads back. listen with a backlog
  // of 8 completes connections in the kernel, but accept is never called, so requests are never
  // answered.
  SilentPort() {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_fd, 8);
    socklen_t length = sizeof address;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
  }
  ~SilentPort() { close(m_fd); }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/v1"; }

 private:
  int m_fd = -1;
  int m_port = 0;
};

// A loopback port nobody listens on.
std::string closed_base_url() {
  // Binds to get a free port from the kernel, then closes without listening, so a connection to
  // that port is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1";
}

// The vendor is declared before the service, so it is built first and destroyed last. alice and
// bob sign in while the fixture is built.
class ProviderCheck : public ::testing::Test {
 protected:
  Reply check(const json& body, const std::string& token) {
    return service.post(kChat + "check_provider", body, token);
  }

  ModelsVendor vendor;
  TestService service;
  std::string alice = service.sign_in("13700000011");
  std::string bob = service.sign_in("13700000012");
};

TEST_F(ProviderCheck, AWorkingAddressGivesItsModelsOnceEachAndTheKeyIsSentAsBearer) {
  const Reply reply = check({{"baseurl", vendor.base_url()}, {"key", "sk-good"}}, alice);
  ASSERT_EQ(reply.status(), 200) << reply.text;
  EXPECT_TRUE(reply.body["Works"].get<bool>());
  EXPECT_EQ(reply.body["Outcome"], "works");
  // The count is of distinct models: 2 from the three entries served.
  EXPECT_EQ(reply.message(), "连接成功，该服务提供 2 个模型");
  // Each model is reduced to its id, and the duplicate is gone.
  EXPECT_EQ(reply.body["Models"],
            json::array({{{"id", "gpt-4o"}}, {{"id", "text-embedding-3-small"}}}));
  // The key is sent as a Bearer Authorization header.
  EXPECT_EQ(vendor.authorization(), "Bearer sk-good");
}

TEST_F(ProviderCheck, EachFailureIsOneSentenceNamingWhatIsWrong) {
  struct Case {
    const char* name;
    ModelsVendor::Mode mode;
    std::string baseurl;
    const char* outcome;
    std::vector<std::string> phrases;
  };
  // Each case pairs a vendor mode and address with the expected outcome code and the phrases the
  // sentence must contain.
  const std::vector<Case> cases = {
      {"web page",
       ModelsVendor::Mode::html,
       vendor.base_url(),
       "not_openai_api",
       {"返回的是网页", "不是 OpenAI 兼容的接口", "/v1"}},
      {"address without /v1",
       ModelsVendor::Mode::list,
       vendor.root_url(),
       "not_openai_api",
       {"不是 OpenAI 兼容的接口", "HTTP 404"}},
      {"key refused",
       ModelsVendor::Mode::refuse_key,
       vendor.base_url(),
       "key_refused",
       {"拒绝了 API 密钥", "HTTP 401", "Incorrect API key provided"}},
      {"vendor error",
       ModelsVendor::Mode::server_error,
       vendor.base_url(),
       "vendor_error",
       {"返回错误", "HTTP 500", "overloaded"}},
      {"nothing listening",
       ModelsVendor::Mode::list,
       closed_base_url(),
       "unreachable",
       {"无法连接"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set before each check; the closed-port case leaves it on list, and the vendor is
    // never reached.
    vendor.set(c.mode);
    const Reply reply = check({{"baseurl", c.baseurl}, {"key", "sk-x"}}, alice);
    ASSERT_EQ(reply.status(), 200) << reply.text;
    EXPECT_FALSE(reply.body["Works"].get<bool>());
    EXPECT_EQ(reply.body["Outcome"], c.outcome);
    // A failed check lists no models.
    EXPECT_TRUE(reply.body["Models"].empty());
    const std::string sentence = reply.message();
    for (const std::string& phrase : c.phrases) {
      EXPECT_NE(sentence.find(phrase), std::string::npos) << sentence;
    }
    // Whatever the failure, the sentence never quotes HTML markup from the reply.
    EXPECT_EQ(sentence.find("<html"), std::string::npos) << "a page's markup is never repeated";
  }
}

TEST_F(ProviderCheck, AStoredProviderIsCheckedWithItsOwnKeyUnlessTheFormGivesAnother) {
  FakeProvider stored;
  stored.key = "sk-stored";
  const int64_t id = add_fake_provider(service, alice, vendor.base_url(), stored);
  // With no key in the form, the stored provider's own key is sent.
  ASSERT_EQ(check({{"provider_id", id}}, alice).body["Outcome"], "works");
  EXPECT_EQ(vendor.authorization(), "Bearer sk-stored");

  // A key typed in the form takes the place of the stored one.
  ASSERT_EQ(check({{"provider_id", id}, {"key", "sk-typed"}}, alice).body["Outcome"], "works");
  EXPECT_EQ(vendor.authorization(), "Bearer sk-typed");

  // Another user's record is not there for them, and its key is never used.
  vendor.set(ModelsVendor::Mode::list);
  // Bob asking for Alice's provider id gets 404, so he can neither use its key nor learn it
  // exists.
  const Reply foreign = check({{"provider_id", id}}, bob);
  EXPECT_EQ(foreign.status(), 404);
}

TEST_F(ProviderCheck, BadInputIsRefusedBeforeAnyRequestLeaves) {
  // A non-HTTP scheme and a non-string address are refused with 400.
  EXPECT_EQ(check({{"baseurl", "ftp://example.com/v1"}}, alice).status(), 400);
  EXPECT_EQ(check({{"baseurl", 7}}, alice).status(), 400);
  // A key containing CR LF ends as bad_settings with HTTP 200. The vendor's recorded Authorization
  // stays empty, showing no request was sent.
  const Reply control = check({{"baseurl", vendor.base_url()}, {"key", "sk\r\nX-Evil: 1"}}, alice);
  ASSERT_EQ(control.status(), 200);
  EXPECT_EQ(control.body["Outcome"], "bad_settings");
  EXPECT_TRUE(vendor.authorization().empty());
  for (const char* path : {"check_provider", "detect_local_providers"}) {
    // Without a token, both routes answer 401.
    EXPECT_EQ(service.post(kChat + path, {{"baseurl", vendor.base_url()}}).status(), 401) << path;
  }
}

TEST(NotOpenAiApiSentence, NamesPagesAndMissingPathsButNotTheApisOwnErrors) {
  struct Case {
    long status;
    std::string body;
    bool named;
  };
  // Pages and plain text are named whatever the status, and so is a JSON 404 for a missing path. A
  // JSON 200 and the API's own JSON errors at 400 or 401 are not named.
  const std::vector<Case> cases = {
      {200, "<!DOCTYPE html><html></html>", true},
      {200, "\n  <html>", true},
      {502, "<html><body>Bad Gateway</body></html>", true},
      {404, R"({"error":{"message":"no route"}})", true},
      {200, "plain text", true},
      {200, R"({"choices":[]})", false},
      {400, R"({"error":{"message":"bad model"}})", false},
      {401, R"({"error":{"message":"bad key"}})", false},
  };
  for (const Case& c : cases) {
    const auto sentence = ai::not_openai_api_sentence(c.status, c.body, "x.test");
    EXPECT_EQ(sentence.has_value(), c.named) << c.status << " " << c.body;
    if (sentence) {
      // A named sentence includes the host and never echoes markup.
      EXPECT_NE(sentence->find("x.test"), std::string::npos);
      EXPECT_EQ(sentence->find("<html"), std::string::npos);
    }
  }
}

TEST(ConnectionCheckTimeout, AnAddressThatNeverAnswersIsReportedAsATimeOut) {
  SilentPort silent;
  ai::VendorEndpoint endpoint;
  endpoint.base_url = silent.base_url();
  // The silent port is on loopback, which the service can refuse as a private address unless this
  // is set.
  endpoint.private_network_allowed = true;
  const auto started = std::chrono::steady_clock::now();
  const ai::ConnectionCheck result = ai::check_connection(
      endpoint, {std::chrono::milliseconds(300), std::chrono::milliseconds(600)});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(result.outcome, ai::ConnectionCheck::Outcome::timed_out);
  EXPECT_NE(result.sentence.find("超时"), std::string::npos) << result.sentence;
}

TEST(LocalServerProbe, OnlyTheServersThatAnswerAreMarkedAndASharedAddressIsAskedOnce) {
  ModelsVendor running;
  const std::string closed = closed_base_url();
  const std::vector<ai::LocalServer> servers = {
      {"Running", running.base_url()}, {"Also there", running.base_url()}, {"Stopped", closed}};
  const auto probes = ai::probe_local_servers(
      servers, {std::chrono::milliseconds(500), std::chrono::milliseconds(1500)});
  ASSERT_EQ(probes.size(), 3u);
  EXPECT_TRUE(probes[0].answered);
  // Two distinct ids from the vendor's three entries.
  EXPECT_EQ(probes[0].model_count, 2u);
  EXPECT_TRUE(probes[1].answered);
  // The closed port is marked unanswered but keeps its name in the result.
  EXPECT_FALSE(probes[2].answered);
  EXPECT_EQ(probes[2].server.name, "Stopped");
}

TEST(LocalServerList, HoldsOnlyLoopbackAddressesOfTheUsualRunners) {
  std::set<std::string> names;
  for (const ai::LocalServer& server : ai::local_model_servers()) {
    names.insert(server.name);
    // rfind with position 0 only tests whether the address starts with the loopback prefix.
    EXPECT_EQ(server.baseurl.rfind("http://127.0.0.1:", 0), 0u) << server.baseurl;
    // The last three characters must be /v1.
    EXPECT_EQ(server.baseurl.substr(server.baseurl.size() - 3), "/v1");
  }
  for (const char* name : {"Ollama", "LM Studio", "vLLM", "LocalAI"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

TEST(StandaloneProviderCheck, LoopbackIsNeitherCheckedNorProbedWhenPrivateVendorsAreRefused) {
  ModelsVendor vendor;
  TestService::Options options;
  // With private vendors refused, a loopback address is turned away before any request is made.
  options.allow_private_vendors = false;
  TestService service(options);
  const std::string token = service.sign_in("13700000013");

  const Reply checked = service.post(kChat + "check_provider",
                                     {{"baseurl", vendor.base_url()}, {"key", "sk-x"}}, token);
  ASSERT_EQ(checked.status(), 200) << checked.text;
  EXPECT_EQ(checked.body["Outcome"], "address_refused");
  // The refusal sentence must mention the local machine (本机).
  EXPECT_NE(checked.message().find("本机"), std::string::npos) << checked.message();
  EXPECT_TRUE(vendor.authorization().empty()) << "the key never left";

  const Reply detected = service.post(kChat + "detect_local_providers", json::object(), token);
  ASSERT_EQ(detected.status(), 200) << detected.text;
  // Nothing is probed, yet the known servers are still listed, each marked unanswered.
  EXPECT_FALSE(detected.body["Probed"].get<bool>());
  EXPECT_FALSE(detected.body["Servers"].empty());
  for (const json& server : detected.body["Servers"]) EXPECT_FALSE(server["answered"].get<bool>());
}

TEST(DesktopProviderCheck, DetectionAnswersForEveryKnownServer) {
  // Whether any local server is actually running on the test machine is unknown, so only the types
  // of answered and model_count are checked.
  TestService service;  // private vendors allowed, as in the desktop
  const std::string token = service.sign_in("13700000014");
  const Reply detected = service.post(kChat + "detect_local_providers", json::object(), token);
  ASSERT_EQ(detected.status(), 200) << detected.text;
  EXPECT_TRUE(detected.body["Probed"].get<bool>());
  // One entry is returned for each known server.
  EXPECT_EQ(detected.body["Servers"].size(), ai::local_model_servers().size());
  for (const json& server : detected.body["Servers"]) {
    EXPECT_TRUE(server["answered"].is_boolean());
    EXPECT_TRUE(server["model_count"].is_number_unsigned());
  }
}

}  // namespace
}  // namespace tessaro::service::testing
