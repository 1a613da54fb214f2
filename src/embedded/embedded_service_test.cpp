#include "embedded_service.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "testing/fake_engine.hpp"

namespace {

using namespace std::chrono_literals;
namespace platform = tessaro::platform;
namespace service = tessaro::service;

class FakeRequest final : public platform::SchemeRequest {
 public:
  FakeRequest(std::string method, std::string path, std::map<std::string, std::string> headers,
              std::string body)
      : m_method(std::move(method)),
        m_path(std::move(path)),
        m_headers(std::move(headers)),
        m_body(std::move(body)) {}

  const std::string& method() const override { return m_method; }
  const std::string& path() const override { return m_path; }
  const std::string& query() const override { return m_query; }
  const std::map<std::string, std::string>& headers() const override { return m_headers; }
  const std::string& body() const override { return m_body; }
  void respond(Response response) override {
    ++answers;
    answer = std::move(response);
  }

  int answers = 0;
  Response answer;

 private:
  std::string m_method, m_path, m_query;
  std::map<std::string, std::string> m_headers;
  std::string m_body;
};

// Answers like the real service: echoes the request, or streams the chunks it is given. On
// /api/held it waits until released; on /api/silent it streams one chunk, then only asks
// whether the page still reads, as a producer waiting on a silent vendor does.
class FakeService final : public service::Service {
 public:
  std::vector<std::string> chunks;
  std::atomic<bool> reader_gone = false;
  std::atomic<int> handled = 0;
  std::atomic<int> held = 0;  // calls waiting on /api/held now

  void release() {
    std::lock_guard lock(m_mutex);
    m_released = true;
    m_release.notify_all();
  }

  service::Response handle(const service::Request& request) override {
    ++handled;
    service::Response response;
    response.headers = {{"Content-Type", "application/json"}};
    if (request.path == "/api/held") {
      ++held;
      std::unique_lock lock(m_mutex);
      m_release.wait(lock, [this] { return m_released; });
      --held;
      response.body = "released";
      return response;
    }
    if (request.path == "/api/silent") {
      response.stream = [this](const service::ChunkSink& sink) {
        if (!sink("first")) return;
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < until) {
          if (!sink({})) {
            reader_gone = true;
            return;
          }
          std::this_thread::sleep_for(10ms);
        }
      };
      return response;
    }
    if (request.path == "/api/stream") {
      response.stream = [this](const service::ChunkSink& sink) {
        for (const auto& chunk : chunks) {
          if (!sink(chunk)) {
            reader_gone = true;
            return;
          }
        }
      };
      return response;
    }
    response.body =
        request.method + " " + request.path + " " + request.headers.at("tel") + " " + request.body;
    return response;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_release;
  bool m_released = false;
};

// The front-end's own refusals are the service's envelope, in its language, on the HTTP status
// the service gives a refusal on that path: 200 where the page reads Status, the Status itself on
// the paths judged by the HTTP status (sign-in, the editor's suggestion text).
struct RefusalCase {
  const char* path;
  int http;
};

void expect_refusal(const FakeRequest& call, const RefusalCase& c, int status,
                    const std::string& message) {
  EXPECT_EQ(call.answer.status, c.http) << c.path;
  bool json = false;
  for (const auto& [name, value] : call.answer.headers) {
    if (name == "Content-Type") json = value.rfind("application/json", 0) == 0;
  }
  EXPECT_TRUE(json) << c.path;
  const auto body = nlohmann::json::parse(call.answer.body);
  EXPECT_EQ(body.value("Status", 0), status) << c.path;
  EXPECT_EQ(body.value("Message", ""), message) << c.path;
}

class EmbeddedServiceTest : public ::testing::Test {
 protected:
  // Runs dispatched work on this thread (the test's "main thread") until `done` holds.
  template <class Pred>
  bool pump_until(Pred done, std::chrono::milliseconds limit = 5s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      m_engine.run_queued();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::shared_ptr<FakeRequest> request(std::string path, std::string body = "{}") {
    return std::make_shared<FakeRequest>("POST", std::move(path),
                                         std::map<std::string, std::string>{{"tel", "13800000000"}},
                                         std::move(body));
  }

  // Sends each case's call and checks the refusal it is answered with.
  void expect_refusals(tessaro::embedded::EmbeddedService& embedded,
                       std::initializer_list<RefusalCase> cases, int status,
                       const std::string& message) {
    for (const auto& c : cases) {
      auto call = request(c.path);
      embedded.handle(call);
      ASSERT_TRUE(pump_until([&] { return call->answers == 1; })) << c.path;
      expect_refusal(*call, c, status, message);
    }
  }

  // An opener for the embedded front-end that serves with m_service (which it cannot own).
  tessaro::embedded::EmbeddedService::Opener shared_service() {
    return [shared = m_service]() {
      struct Forward final : service::Service {
        std::shared_ptr<FakeService> inner;
        service::Response handle(const service::Request& r) override { return inner->handle(r); }
      };
      auto forward = std::make_unique<Forward>();
      forward->inner = shared;
      return forward;
    };
  }

  tessaro::testing::FakeEngine m_engine;
  std::shared_ptr<FakeService> m_service = std::make_shared<FakeService>();
};

std::string read_to_end(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, got);
  return out;
}

TEST_F(EmbeddedServiceTest, AnswersOnTheMainThreadWithWhatTheServiceSaid) {
  tessaro::embedded::EmbeddedService embedded(
      m_engine, []() { return std::unique_ptr<service::Service>(new FakeService()); });
  auto call = request("/api/vip/user%20profile", R"({"a":1})");
  embedded.handle(call);
  EXPECT_EQ(call->answers, 0);  // nothing is answered off the main thread
  ASSERT_TRUE(pump_until([&] { return call->answers == 1; }));
  EXPECT_EQ(call->answer.status, 200);
  EXPECT_EQ(call->answer.body, R"(POST /api/vip/user profile 13800000000 {"a":1})");
  EXPECT_EQ(call->answer.stream_fd, -1);
  EXPECT_TRUE(embedded.shut_down(1s));
}

TEST_F(EmbeddedServiceTest, StreamsChunksThroughADescriptor) {
  m_service->chunks = {"data: one\n\n", std::string(200000, 'x'), "data: [DONE]\n\n"};
  tessaro::embedded::EmbeddedService embedded(m_engine, shared_service());
  auto call = request("/api/stream");
  embedded.handle(call);
  ASSERT_TRUE(pump_until([&] { return call->answers == 1; }));
  ASSERT_GE(call->answer.stream_fd, 0);
  EXPECT_EQ(read_to_end(call->answer.stream_fd),
            "data: one\n\n" + std::string(200000, 'x') + "data: [DONE]\n\n");
  ::close(call->answer.stream_fd);
  EXPECT_TRUE(embedded.shut_down(2s));
}

TEST_F(EmbeddedServiceTest, StreamStopsWhenThePageStopsReading) {
  m_service->chunks = std::vector<std::string>(64, std::string(64 * 1024, 'y'));
  tessaro::embedded::EmbeddedService embedded(m_engine, shared_service());
  auto call = request("/api/stream");
  embedded.handle(call);
  ASSERT_TRUE(pump_until([&] { return call->answers == 1; }));
  char first[10];
  ASSERT_EQ(::read(call->answer.stream_fd, first, sizeof first), 10);
  ::close(call->answer.stream_fd);
  EXPECT_TRUE(embedded.shut_down(5s));
  EXPECT_TRUE(m_service->reader_gone);
}

TEST_F(EmbeddedServiceTest, AStreamLearnsThePageLeftWithoutWritingAgain) {
  tessaro::embedded::EmbeddedService embedded(m_engine, shared_service());
  auto call = request("/api/silent");
  embedded.handle(call);
  ASSERT_TRUE(pump_until([&] { return call->answers == 1; }));
  char first[5];
  ASSERT_EQ(::read(call->answer.stream_fd, first, sizeof first), 5);
  // Not closed yet: the producer keeps asking and is told the page reads.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(m_service->reader_gone);
  ::close(call->answer.stream_fd);
  const auto closed = std::chrono::steady_clock::now();
  EXPECT_TRUE(embedded.shut_down(3s));
  EXPECT_TRUE(m_service->reader_gone);
  EXPECT_LT(std::chrono::steady_clock::now() - closed, 1s);
}

// Calls beyond the pool wait their turn instead of each taking a thread, and all are answered.
TEST_F(EmbeddedServiceTest, CallsRunOnABoundedPool) {
  constexpr size_t kVendorCalls = 2;
  tessaro::embedded::EmbeddedService embedded(m_engine, shared_service(), kVendorCalls);
  std::vector<std::shared_ptr<FakeRequest>> calls;
  for (int i = 0; i < 30; ++i) {
    calls.push_back(request("/api/held"));
    embedded.handle(calls.back());
  }
  // Every worker the pool may have is busy; the rest of the calls are queued.
  ASSERT_TRUE(pump_until([&] { return m_service->held >= 10; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(m_service->held, 10) << "the bound is the vendor calls and eight more";
  EXPECT_EQ(embedded.workers(), 10u);
  m_service->release();
  ASSERT_TRUE(pump_until([&] {
    for (const auto& call : calls) {
      if (call->answers != 1) return false;
    }
    return true;
  }));
  for (const auto& call : calls) EXPECT_EQ(call->answer.body, "released");
  EXPECT_EQ(m_service->handled, 30);
  EXPECT_LE(embedded.workers(), 10u);
  EXPECT_TRUE(embedded.shut_down(1s));
}

// Closing the window with calls still running does not wait for them beyond its limit, never
// runs the queued ones, and the program can go while a call is stuck.
TEST_F(EmbeddedServiceTest, ShutDownWithCallsRunning) {
  auto embedded =
      std::make_unique<tessaro::embedded::EmbeddedService>(m_engine, shared_service(), 0);
  std::vector<std::shared_ptr<FakeRequest>> calls;
  for (int i = 0; i < 12; ++i) {
    calls.push_back(request("/api/held"));
    embedded->handle(calls.back());
  }
  ASSERT_TRUE(pump_until([&] { return m_service->held == 8; }));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(embedded->shut_down(200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  embedded.reset();  // must not wait for the stuck calls
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

  m_service->release();
  for (int tries = 0; tries < 200 && m_service->held > 0; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(m_service->held, 0);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(m_service->handled, 8) << "a queued call ran after the shut-down";
  m_engine.run_queued();
  for (const auto& call : calls) EXPECT_EQ(call->answers, 0);
}

TEST_F(EmbeddedServiceTest, AServiceThatCannotOpenRefusesEveryCallWith503) {
  tessaro::embedded::EmbeddedService embedded(
      m_engine, []() -> std::unique_ptr<service::Service> { throw std::runtime_error("disk"); });
  expect_refusals(embedded,
                  {
                      {"/api/vip/login", 503},
                      {"/api/vip/send_login_sms", 503},
                      {"/api/vip/user_profile", 200},
                      {"/api/vip/lumo_chat/get_chat_list", 200},
                  },
                  503, "本地服务无法启动");
}

TEST_F(EmbeddedServiceTest, ACallThatThrowsIsRefusedWith500) {
  struct Throwing final : service::Service {
    service::Response handle(const service::Request&) override {
      throw std::runtime_error("broken");
    }
  };
  tessaro::embedded::EmbeddedService embedded(m_engine,
                                              [] { return std::make_unique<Throwing>(); });
  expect_refusals(embedded, {{"/api/ai/copilot", 500}, {"/api/vip/ai/chats", 200}}, 500,
                  "服务器内部错误，请稍后重试");
}

TEST_F(EmbeddedServiceTest, NoAnswerIsDeliveredAfterShutDown) {
  tessaro::embedded::EmbeddedService embedded(m_engine, []() {
    std::this_thread::sleep_for(200ms);  // still opening when the window closes
    return std::unique_ptr<service::Service>(new FakeService());
  });
  auto call = request("/api/vip/login");
  embedded.handle(call);
  EXPECT_TRUE(embedded.shut_down(3s));
  m_engine.run_queued();
  EXPECT_EQ(call.use_count(), 1);  // released by the shut-down, unanswered
  EXPECT_EQ(call->answers, 0);
}

}  // namespace
