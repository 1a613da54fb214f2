// The request pipeline and the HTTP front-end: authentication before routing, body rules,
// CORS, interface folder, chunked streams, parallel requests, the log.
#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <regex>
#include <thread>

#include "account/captcha.hpp"
#include "core/auth.hpp"
#include "route_table.hpp"
#include "service_fixture.hpp"

namespace tessaro::service::testing {
namespace {

using namespace std::chrono_literals;

// Every path of the route table except the public ones, and paths no route answers.
std::vector<std::string> protected_paths() {
  std::vector<std::string> paths{"/api/vip/no_such_path", "/api"};
  for (const std::string& path : route_table()) {
    if (!is_public_path(path)) paths.push_back(path);
  }
  return paths;
}

TEST(Authentication, EveryProtectedPathAnswersStatus401WithoutAValidToken) {
  const std::vector<std::string> paths = protected_paths();
  // The route table really is walked: the profile paths and the AI paths are in it.
  for (const char* known : {"/api/vip/user_profile", "/api/vip/logout", "/api/ai/copilot"}) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), known), paths.end()) << known;
  }
  TestService service;
  const std::string token = service.sign_in("13700000001");
  ASSERT_FALSE(token.empty());
  const std::pair<const char*, httplib::Headers> credentials[] = {
      {"no header", {}},
      {"empty bearer", {{"Authorization", "Bearer "}}},
      {"forged token", {{"Authorization", "Bearer AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}},
      {"other scheme", {{"Authorization", "Basic " + token}}},
      {"token altered", {{"Authorization", "Bearer " + token + "x"}}},
  };
  for (const std::string& path : paths) {
    for (const auto& [name, headers] : credentials) {
      SCOPED_TRACE(path + " / " + name);
      const Reply reply = service.post_raw(path, "{}", "", headers);
      EXPECT_EQ(reply.http, 200);
      EXPECT_EQ(reply.status(), 401);
      EXPECT_FALSE(reply.message().empty());
    }
  }
}

TEST(Authentication, PublicPathsAndKnownRoutesAnswerWithoutOrWithAToken) {
  TestService service;
  EXPECT_EQ(service.post_raw("/api/health", "{}").status(), 200);
  EXPECT_EQ(service.post_raw("/api/vip/captcha/challenge", "").status(), 200);
  const std::string token = service.sign_in("13700000002");
  const Reply unknown = service.post_raw("/api/vip/no_such_path", "{}", token);
  EXPECT_EQ(unknown.http, 200);
  EXPECT_EQ(unknown.status(), 404);
  // The scheme word is case-insensitive, as HTTP says.
  const Reply lower =
      service.post_raw("/api/vip/user_profile", "{}", "", {{"Authorization", "bearer " + token}});
  EXPECT_EQ(lower.status(), 200);
}

TEST(Bodies, BadBodiesAnswerStatus400AndNeverCrash) {
  TestService service;  // 1 MB limit
  const std::string token = service.sign_in("13700000003");
  const std::string oversized = "{\"newNickname\":\"" + std::string(1024 * 1024, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string body;
    const char* message_part;
  } cases[] = {
      {"not JSON", "{nickname", "JSON"},
      {"JSON array", "[1,2]", "JSON"},
      {"JSON text", "\"x\"", "JSON"},
      {"broken UTF-8", std::string("{\"newNickname\":\"\xff\xfe\"}"), "JSON"},
      {"over the limit", oversized, "过大"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reply reply = service.post_raw("/api/vip/update_nickname", c.body, token);
    EXPECT_EQ(reply.http, 200);
    EXPECT_EQ(reply.status(), 400);
    EXPECT_NE(reply.message().find(c.message_part), std::string::npos) << reply.message();
    // The sign-in paths are judged by the HTTP status: there the refusal shows in both.
    const Reply login = service.post_raw("/api/vip/login", c.body);
    EXPECT_EQ(login.http, 400);
    EXPECT_EQ(login.status(), 400);
  }
  EXPECT_EQ(service.post_raw("/api/health", "{}").status(), 200) << "still serving";
}

TEST(Bodies, AnEmptyBodyIsAnEmptyObjectAndOtherMethodsAreRefused) {
  TestService service;
  const std::string token = service.sign_in("13700000004");
  EXPECT_EQ(service.post_raw("/api/vip/user_profile", "", token).status(), 200);
  const Reply get =
      service.send("GET", "/api/vip/user_profile", {{"Authorization", "Bearer " + token}});
  EXPECT_EQ(get.http, 200);
  EXPECT_EQ(get.status(), 405);
}

TEST(Cors, LoopbackAndListedOriginsAreReflectedOthersAreNot) {
  TestService service;
  const Reply preflight = service.send(
      "OPTIONS", "/api/vip/login",
      {{"Origin", "http://localhost:5173"},
       {"Access-Control-Request-Method", "POST"},
       {"Access-Control-Request-Headers", "content-type, authorization, deviceid, tel"}});
  EXPECT_EQ(preflight.http, 204);
  EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "http://localhost:5173");
  EXPECT_NE(preflight.header("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  EXPECT_NE(preflight.header("Access-Control-Allow-Headers").find("authorization"),
            std::string::npos);

  const Reply call =
      service.post_raw("/api/health", "{}", "", {{"Origin", "http://127.0.0.1:8080"}});
  EXPECT_EQ(call.header("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");

  const Reply foreign =
      service.post_raw("/api/health", "{}", "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.status(), 200);
  EXPECT_EQ(foreign.header("Access-Control-Allow-Origin"), "");
}

TEST(UiFolder, ServesFilesAndTheDocumentForEveryOtherPath) {
  const auto dir = make_temp_dir("tessaro-ui");
  std::filesystem::create_directories(dir / "assets");
  std::ofstream(dir / "index.html") << "<!doctype html><title>Tessaro</title>";
  std::ofstream(dir / "assets" / "app-1.js") << "console.log(1)";
  std::ofstream(dir.parent_path() / "outside.txt") << "secret";
  {
    TestService service(TestService::Options{1024 * 1024, dir});
    struct Case {
      const char* path;
      const char* body_part;
      const char* type_part;
    } cases[] = {
        {"/", "<title>Tessaro", "text/html"},
        {"/login", "<title>Tessaro", "text/html"},
        {"/chat/42/", "<title>Tessaro", "text/html"},
        {"/assets/app-1.js", "console.log", "javascript"},
        {"/assets/%61pp-1.js", "console.log", "javascript"},
        {"/../outside.txt", "<title>Tessaro", "text/html"},
        {"/%2e%2e/outside.txt", "<title>Tessaro", "text/html"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      const Reply reply = service.send("GET", c.path, {});
      EXPECT_EQ(reply.http, 200);
      EXPECT_NE(reply.text.find(c.body_part), std::string::npos);
      EXPECT_NE(reply.header("Content-Type").find(c.type_part), std::string::npos);
    }
    EXPECT_EQ(service.send("GET", "/api/vip/user_profile", {}).status(), 401) << "API stays API";
  }
  std::filesystem::remove_all(dir);
  std::filesystem::remove(dir.parent_path() / "outside.txt");
}

// A core of our own making, to drive the front-end's streams and its thread pool.
class ScriptedService final : public Service {
 public:
  std::function<Response(const Request&)> answer;
  Response handle(const Request& request) override { return answer(request); }
};

TEST(HttpFrontEnd, StreamedResponsesAreSentChunked) {
  ScriptedService core;
  core.answer = [](const Request&) {
    Response response;
    response.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
    response.stream = [](const ChunkSink& sink) {
      for (const char* part : {"one\n", "two\n", "three\n"}) {
        if (!sink(part)) return;
      }
    };
    return response;
  };
  http::HttpServer server(core, {});
  const int port = server.bind("127.0.0.1", 0).value();
  server.start();
  httplib::Client client("127.0.0.1", port);
  auto result = client.Post("/api/vip/ai/chats", "{}", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "one\ntwo\nthree\n");
  EXPECT_EQ(result->get_header_value("Transfer-Encoding"), "chunked");
  EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

TEST(HttpFrontEnd, RequestsRunInParallel) {
  constexpr int kCallers = 4;
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  int most = 0;
  ScriptedService core;
  core.answer = [&](const Request&) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++inside);
    changed.notify_all();
    // Every caller waits until all are inside at once (or gives up after a while).
    changed.wait_for(lock, 10s, [&] { return most >= kCallers; });
    --inside;
    Response response;
    response.body = "{}";
    return response;
  };
  http::HttpServer server(core, {});
  const int port = server.bind("127.0.0.1", 0).value();
  server.start();
  std::vector<std::thread> callers;
  for (int i = 0; i < kCallers; ++i) {
    callers.emplace_back([port] {
      httplib::Client client("127.0.0.1", port);
      client.Post("/api/health", "{}", "application/json");
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(most, kCallers);
}

TEST(Log, CodesOfTheConsoleSenderAreLoggedAndTokensNever) {
  const auto dir = make_temp_dir("tessaro-log");
  {
    Config config;
    config.data_dir = dir;
    config.captcha_difficulty_bits = 4;
    config.log_to_stderr = false;
    auto core = Service::open(config);
    const auto call = [&](const std::string& path, const json& body,
                          const std::string& token = {}) {
      Request request{"POST", path, {}, body.dump()};
      if (!token.empty()) request.headers["authorization"] = "Bearer " + token;
      return json::parse(core->handle(request).body);
    };
    const json issued = call("/api/vip/captcha/challenge", json::object());
    std::string solution;
    for (int n = 0; solution.empty(); ++n) {
      if (account::meets_difficulty(issued["challenge"].get<std::string>(), std::to_string(n),
                                    issued["bits"].get<int>())) {
        solution = std::to_string(n);
      }
    }
    ASSERT_EQ(call("/api/vip/send_login_sms",
                   {{"tel", "13700000009"},
                    {"validate_info",
                     {{"challenge", issued["challenge"]}, {"solution", solution}}}})["Status"],
              200);
    std::ifstream log_file(dir / "service.log");
    const std::string log((std::istreambuf_iterator<char>(log_file)),
                          std::istreambuf_iterator<char>());
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex("sms code for 13700000009: (\\d{6})\n")));
    const json login = call("/api/vip/login", {{"tel", "13700000009"}, {"code", match[1].str()}});
    ASSERT_EQ(login["Status"], 200);
    call("/api/vip/user_profile", json::object(), login["token"]);
    std::ifstream again(dir / "service.log");
    const std::string after((std::istreambuf_iterator<char>(again)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(after.find(login["token"].get<std::string>()), std::string::npos);
    EXPECT_NE(after.find("POST /api/vip/user_profile"), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tessaro::service::testing
