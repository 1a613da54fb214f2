#include "host_operations.hpp"

#include "testing/fake_engine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>

namespace {

using nlohmann::json;
using tessaro::Error;
using tessaro::Result;
namespace platform = tessaro::platform;

using tessaro::testing::FakeEngine;

class HostOperationsTest : public ::testing::Test {
 protected:
  // Sends one call and returns the parsed answer (the fake answers synchronously).
  json call(const std::string& name, const json& args = json::object()) {
    json answer;
    m_operations.handle_message(json{{"id", ++m_id}, {"name", name}, {"args", args}}.dump(),
                                [&](std::string text) { answer = json::parse(text); });
    EXPECT_EQ(answer["id"], m_id);
    return answer;
  }

  FakeEngine m_engine;
  tessaro::app::HostOperations m_operations{
      m_engine, {"Tessaro", "0.1.0", "com.lumo.tessaro"}, "main"};
  int m_id = 0;
};

TEST_F(HostOperationsTest, WindowOperationsReachTheWindow) {
  EXPECT_EQ(call("window.is_maximized")["value"], false);
  EXPECT_EQ(call("window.maximize")["ok"], true);
  EXPECT_EQ(call("window.is_maximized")["value"], true);
  call("window.toggle_maximize");
  EXPECT_FALSE(m_engine.maximized);
  call("window.toggle_maximize");
  EXPECT_TRUE(m_engine.maximized);
  call("window.unmaximize");
  EXPECT_FALSE(m_engine.maximized);
  call("window.minimize");
  EXPECT_EQ(call("window.is_minimized")["value"], true);
  EXPECT_EQ(call("window.inner_size")["value"], (json{{"width", 1024}, {"height", 600}}));
  EXPECT_EQ(call("app.version")["value"], "0.1.0");
  EXPECT_EQ(call("app.name")["value"], "Tessaro");
}

TEST_F(HostOperationsTest, CloseAnswersBeforeTheWindowGoes) {
  json answer = call("window.close");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_FALSE(m_engine.closed);
  ASSERT_EQ(m_engine.queued.size(), 1u);
  m_engine.queued.front()();
  EXPECT_TRUE(m_engine.closed);
}

TEST_F(HostOperationsTest, DraggingNeedsAHeldButton) {
  json refused = call("window.start_dragging");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_TRUE(refused["error"].is_string());
  m_engine.button_held = true;
  EXPECT_EQ(call("window.start_dragging")["ok"], true);
}

TEST_F(HostOperationsTest, RefusedCallsAreAnsweredWithAnErrorText) {
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, json>>{{"nope", json::object()},
                                                 {"window.set_title", {{"title", "x"}}},
                                                 {"read_file_as_base64", json::object()},
                                                 {"open", {{"path", 1}}}}) {
    json answer = call(name, args);
    EXPECT_EQ(answer["ok"], false) << name;
    EXPECT_NE(answer["error"].get<std::string>().find(name), std::string::npos) << answer;
    EXPECT_FALSE(answer.contains("value"));
  }
  json garbage;
  m_operations.handle_message("{oops", [&](std::string text) { garbage = json::parse(text); });
  EXPECT_EQ(garbage["ok"], false);
  EXPECT_TRUE(garbage["id"].is_null());
}

TEST_F(HostOperationsTest, OpenHandsOnlyOutsideAddressesToTheSystem) {
  EXPECT_EQ(call("open", {{"path", "https://example.com/a?b=c"}})["ok"], true);
  EXPECT_EQ(call("open", {{"path", "mailto:a@example.com"}})["ok"], true);
  for (const char* address :
       {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "tessaro://app/login", ""})
    EXPECT_EQ(call("open", {{"path", address}})["ok"], false) << address;
  EXPECT_EQ(m_engine.opened,
            (std::vector<std::string>{"https://example.com/a?b=c", "mailto:a@example.com"}));
}

TEST_F(HostOperationsTest, ReadsFilesThroughTheBridge) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("tessaro-bridge-read-" + std::to_string(::getpid()) + ".bin");
  std::ofstream(path, std::ios::binary) << "hello";
  EXPECT_EQ(call("read_file_as_base64", {{"filePath", path.string()}})["value"], "aGVsbG8=");
  std::filesystem::remove(path);
  json missing = call("read_file_as_base64", {{"filePath", path.string()}});
  EXPECT_EQ(missing["ok"], false);
  EXPECT_NE(missing["error"].get<std::string>().find("(os error 2)"), std::string::npos);
}

TEST_F(HostOperationsTest, EventsReachOnlyListenedEventsUntilUnlistenedOrReplaced) {
  platform::DropEvent drop{platform::DropEvent::Kind::Drop, {"/tmp/a.png"}, 5, 6};
  m_operations.handle_drop(drop);
  EXPECT_TRUE(m_engine.scripts.empty());

  json id = call("event.listen", {{"event", "drag-drop"}, {"target", "main"}})["value"];
  ASSERT_TRUE(id.is_number_integer());
  m_operations.handle_drop({platform::DropEvent::Kind::Over, {}, 1, 1});
  EXPECT_TRUE(m_engine.scripts.empty());
  m_operations.handle_drop(drop);
  ASSERT_EQ(m_engine.scripts.size(), 1u);
  EXPECT_NE(m_engine.scripts[0].find(R"("event":"drag-drop")"), std::string::npos);
  EXPECT_NE(m_engine.scripts[0].find(R"("paths":["/tmp/a.png"])"), std::string::npos);

  EXPECT_EQ(call("event.unlisten", {{"id", id}})["ok"], true);
  m_operations.handle_drop(drop);
  EXPECT_EQ(m_engine.scripts.size(), 1u);

  // A file name that is not UTF-8 still reaches the page.
  call("event.listen", {{"event", "drag-drop"}, {"target", "main"}});
  m_operations.handle_drop({platform::DropEvent::Kind::Drop, {"/tmp/caf\xe9.png"}, 0, 0});
  ASSERT_EQ(m_engine.scripts.size(), 2u);
  EXPECT_NE(m_engine.scripts[1].find("caf\xef\xbf\xbd.png"), std::string::npos);

  m_operations.page_replaced();
  m_operations.handle_drop(drop);
  EXPECT_EQ(m_engine.scripts.size(), 2u);
}

}  // namespace
