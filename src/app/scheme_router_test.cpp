/*
 * Tests SchemeRouter against a fixed asset table. It covers which answers carry the content
 * security policy, how paths split between the service handler and the files, the answer when no
 * service is given, and the threading contract. Request is a SchemeRequest that stores whatever
 * respond receives, so a test can tell an answered request from one handed off or still queued.
 * The threading tests queue work and main-thread jobs in deques and run them by hand to check
 * their order and who holds the request.
 */
#include "scheme_router.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content_policy.hpp"

namespace tessaro::generated {
// The asset entries each test loads into an AssetTable.
std::span<const AssetEntry> fixture_assets();
}

namespace {

using tessaro::platform::SchemeRequest;

// A GET of one path that keeps the answer it gets.
class Request final : public SchemeRequest {
 public:
  explicit Request(std::string path) : m_path(std::move(path)) {}
  const std::string& method() const override { return m_method; }
  const std::string& path() const override { return m_path; }
  const std::string& query() const override { return m_empty; }
  const std::map<std::string, std::string>& headers() const override { return m_headers; }
  const std::string& body() const override { return m_empty; }
  void respond(Response response) override { answer = std::move(response); }

  // Looks up a response header by exact name; callers must first check that answer is set.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& [key, value] : answer->headers)
      if (key == name) return value;
    return std::nullopt;
  }

  std::optional<Response> answer;

 private:
  std::string m_method = "GET";
  std::string m_path;
  std::string m_empty;
  std::map<std::string, std::string> m_headers;
};

TEST(SchemeRouter, DocumentsAndOnlyDocumentsCarryTheContentPolicy) {
  const tessaro::AssetTable assets(tessaro::generated::fixture_assets());
  const tessaro::app::SchemeRouter router(assets, nullptr);
  struct Case {
    const char* path;
    bool policy;
  } cases[] = {
      {"/", true},
      {"/login", true},  // any other path answers the document
      {"/guide/", true},
      {"/assets/app-1a2b.js", false},
      {"/assets/bytes.bin", false},
  };
  // Paths with no file of their own still answer 200 with the document, so they carry the policy
  // just as "/" does.
  for (const auto& c : cases) {
    auto request = std::make_shared<Request>(c.path);
    router.handle(request);
    ASSERT_TRUE(request->answer) << c.path;
    EXPECT_EQ(request->answer->status, 200) << c.path;
    auto policy = request->header("Content-Security-Policy");
    // The policy header appears exactly when the served content type is a document type.
    EXPECT_EQ(policy.has_value(), c.policy) << c.path;
    if (policy) {
      EXPECT_EQ(*policy, tessaro::assets::build_content_security_policy());
    }
  }
}

TEST(SchemeRouter, ApiPathsGoToTheServiceAndEveryOtherPathToTheFiles) {
  const tessaro::AssetTable assets(tessaro::generated::fixture_assets());
  std::vector<std::string> handed;
  const tessaro::app::SchemeRouter router(
      assets, [&](std::shared_ptr<SchemeRequest> request) { handed.push_back(request->path()); });
  // "/api" itself is the service's too: its root never answers the interface's document.
  struct Case {
    const char* path;
    bool api;
  } cases[] = {
      {"/api/vip/login", true}, {"/api/", true},         {"/api", true}, {"/apis", false},
      {"/api.js", false},       {"/guide/api/x", false}, {"/", false},
  };
  for (const auto& c : cases) {
    handed.clear();
    auto request = std::make_shared<Request>(c.path);
    router.handle(request);
    // An API path is handed to the service and left unanswered by the router. Every other path is
    // answered directly and never handed on.
    EXPECT_EQ(handed.size() == 1, c.api) << c.path;
    EXPECT_EQ(request->answer.has_value(), !c.api) << c.path;
  }
}

TEST(SchemeRouter, WithoutAServiceAnApiPathGetsTheServiceEnvelopeNotTheDocument) {
  const tessaro::AssetTable assets(tessaro::generated::fixture_assets());
  const tessaro::app::SchemeRouter router(assets, nullptr);
  auto request = std::make_shared<Request>("/api/vip/login");
  router.handle(request);
  ASSERT_TRUE(request->answer);
  // With no handler, the router answers a 404 in JSON rather than falling through to the document.
  EXPECT_EQ(request->answer->status, 404);
  EXPECT_EQ(request->header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(request->answer->body, R"({"Status":404,"Message":"此版本不含本地服务"})");
}

TEST(SchemeRouter, FilesAreReadOnTheWorkerAndAnsweredOnTheMainThread) {
  const tessaro::AssetTable assets(tessaro::generated::fixture_assets());
  std::deque<std::function<void()>> work;
  std::deque<std::function<void()>> main;
  const tessaro::app::SchemeRouter router(
      assets, nullptr,
      {[&](std::function<void()> job) { work.push_back(std::move(job)); },
       [&](std::function<void()> answer) { main.push_back(std::move(answer)); }});
  auto script = std::make_shared<Request>("/assets/app-1a2b.js");
  auto document = std::make_shared<Request>("/notes/7");
  router.handle(script);
  router.handle(document);
  // Nothing is read or answered on the calling thread.
  EXPECT_FALSE(script->answer);
  ASSERT_EQ(work.size(), 2u);
  EXPECT_TRUE(main.empty());

  // Each file is read in the order it was asked for; its answer waits for the main thread, which
  // alone holds the request afterwards.
  work.front()();
  work.pop_front();
  EXPECT_FALSE(script->answer);
  ASSERT_EQ(main.size(), 1u);
  // There are two owners: the test and the answer job queued for the main thread. The finished
  // work job has released its copy.
  EXPECT_EQ(script.use_count(), 2);
  main.front()();
  main.pop_front();
  ASSERT_TRUE(script->answer);
  EXPECT_EQ(script->answer->status, 200);
  // The body is exactly what the asset table serves for that path.
  EXPECT_EQ(script->answer->body, assets.serve("/assets/app-1a2b.js").value().bytes);
  EXPECT_FALSE(script->header("Content-Security-Policy"));

  work.front()();
  main.front()();
  ASSERT_TRUE(document->answer);
  // "/notes/7" has no file, so it is answered with the same bytes as "/".
  EXPECT_EQ(document->answer->body, assets.serve("/").value().bytes);
  EXPECT_EQ(document->header("Content-Security-Policy"),
            tessaro::assets::build_content_security_policy());
}

TEST(SchemeRouter, ARequestWhoseFileWasNeverReadIsReleasedUnanswered) {
  // The program closing drops the files not yet read; their requests end with the queue.
  const tessaro::AssetTable assets(tessaro::generated::fixture_assets());
  std::deque<std::function<void()>> work;
  const tessaro::app::SchemeRouter router(
      assets, nullptr,
      {[&](std::function<void()> job) { work.push_back(std::move(job)); }, nullptr});
  auto request = std::make_shared<Request>("/assets/app-1a2b.js");
  router.handle(request);
  // The queued job holds the second reference. Clearing the queue drops it without ever calling
  // respond.
  EXPECT_EQ(request.use_count(), 2);
  work.clear();
  EXPECT_EQ(request.use_count(), 1);
  EXPECT_FALSE(request->answer);
}

}  // namespace
