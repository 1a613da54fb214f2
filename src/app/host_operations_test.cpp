/*
 * Drives HostOperations through FakeEngine, checking replies, dispatched work, scripts and timers.
 * The `call` helper sends each message with a fresh id and checks that the reply echoes it. Work
 * the host dispatches waits in `queued` until a test runs it, timers wait in `delayed`, and
 * evaluated scripts collect in `scripts`. Later fixtures add dropped files and close requests on
 * top of the base fixture.
 */
#include "host_operations.hpp"

#include "testing/fake_engine.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "logic/read_file.hpp"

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
    // Each call uses the next id, so a reply meant for an earlier call would fail the id check
    // below.
    m_operations.handle_message(json{{"id", ++m_id}, {"name", name}, {"args", args}}.dump(),
                                [&](std::string text) { answer = json::parse(text); });
    EXPECT_EQ(answer["id"], m_id);
    return answer;
  }

  FakeEngine m_engine;
  // The window label "main" is the one the page's calls are allowed from.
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
  // 1024 by 600 is the size the fake window reports.
  EXPECT_EQ(call("window.inner_size")["value"], (json{{"width", 1024}, {"height", 600}}));
  EXPECT_EQ(call("app.version")["value"], "0.1.0");
  EXPECT_EQ(call("app.name")["value"], "Tessaro");
}

TEST_F(HostOperationsTest, OnlyTheMainWindowMayCallAndOnlyWhatTheInterfaceUses) {
  for (const char* name :
       {"window.is_maximized", "window.is_minimized", "window.is_focused", "window.is_visible",
        "window.title", "window.inner_size", "window.outer_size", "window.outer_position",
        "window.scale_factor", "app.name", "app.version", "app.identifier"})
    EXPECT_EQ(call(name)["ok"], true) << name;
  // The window record is fixed at build time: no setters exist for the page.
  for (const char* name : {"window.set_title", "window.set_size", "shell.execute"})
    EXPECT_EQ(call(name, {{"title", "x"}, {"width", 1}, {"height", 1}})["error"],
              std::string("unknown operation `") + name + "`");

  // Same engine and operation table, but the label "popup" fails the label check.
  tessaro::app::HostOperations popup(m_engine, {"Tessaro", "0.1.0", "x"}, "popup");
  json answer;
  popup.handle_message(R"({"id":1,"name":"window.close","args":{}})",
                       [&](std::string text) { answer = json::parse(text); });
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer["error"].get<std::string>().find("not allowed"), std::string::npos);
  // The refused close never reached close_if(), so nothing was dispatched.
  EXPECT_TRUE(m_engine.queued.empty());
}

TEST_F(HostOperationsTest, CloseAnswersBeforeTheWindowGoes) {
  json answer = call("window.close");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_FALSE(m_engine.closed);
  // The single queued item is the close, and it has not run yet.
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
  // Each case fails at a different point: an unknown name, a missing operation, a missing
  // argument, and a wrong argument type. Each error text still names the operation.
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
  // Unparsable text still gets an answer, with a null id.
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

// A folder of files the tests drop on the window.
class DroppedFiles {
 public:
  DroppedFiles()
      : m_dir(std::filesystem::temp_directory_path() /
              ("tessaro-bridge-read-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_dir);
  }
  ~DroppedFiles() { std::filesystem::remove_all(m_dir); }
  std::string write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
    return (m_dir / name).string();
  }
  std::string path(const std::string& name) const { return (m_dir / name).string(); }

 private:
  std::filesystem::path m_dir;
};

class ReadDroppedFile : public HostOperationsTest {
 protected:
  // With a drag-drop listener in place, each drop in these tests grants reads.
  void SetUp() override { call("event.listen", {{"event", "drag-drop"}, {"target", "main"}}); }

  void drop(std::vector<std::string> paths) {
    m_operations.handle_drop({platform::DropEvent::Kind::Drop, std::move(paths), 1, 2});
  }

  // A read is answered later, on the main thread: run what the host dispatched until it is.
  json read(const std::string& path) {
    json answer;
    m_operations.handle_message(
        json{{"id", ++m_id}, {"name", "read_file_as_base64"}, {"args", {{"filePath", path}}}}
            .dump(),
        [&](std::string text) { answer = json::parse(text); });
    // Runs queued work, sleeping 10 ms whenever none is waiting, for at most 500 rounds.
    for (int i = 0; answer.is_null() && i < 500; ++i) {
      if (m_engine.run_queued() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(answer["id"], m_id);
    return answer;
  }

  static std::string os_error(int code) { return tessaro::os_error_text(code); }

  DroppedFiles m_files;
};

TEST_F(ReadDroppedFile, ReadsEachDroppedFileOnceOffTheMainThread) {
  const std::string hello = m_files.write("hello.png", "hello");
  const std::string other = m_files.write("other.pdf", "");
  drop({hello, other});

  json pending;
  m_operations.handle_message(
      json{{"id", 99}, {"name", "read_file_as_base64"}, {"args", {{"filePath", hello}}}}.dump(),
      [&](std::string text) { pending = json::parse(text); });
  // Not answered inside the call: the answer comes through the main thread's queue.
  EXPECT_TRUE(pending.is_null());
  for (int i = 0; pending.is_null() && i < 500; ++i) {
    if (m_engine.run_queued() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // "hello" in base64 is "aGVsbG8=".
  EXPECT_EQ(pending, (json{{"id", 99}, {"ok", true}, {"value", "aGVsbG8="}}));

  EXPECT_EQ(read(hello)["error"], os_error(EACCES));  // used up
  // An empty file reads as "", not as an error.
  EXPECT_EQ(read(other)["value"], "");
}

TEST_F(ReadDroppedFile, RefusesWhatWasNotDroppedWithTheSystemErrorForm) {
  const std::string secret = m_files.write("id_rsa", "key");
  const std::string picture = m_files.write("picture.png", "png");
  // Before any drop, a path the page guessed.
  json guessed = read(secret);
  EXPECT_EQ(guessed, (json{{"id", m_id}, {"ok", false}, {"error", os_error(EACCES)}}));
  drop({picture});
  EXPECT_EQ(read(secret)["error"], os_error(EACCES));
  // The same file written as "./picture.png" is refused, because grants compare the path text
  // exactly.
  EXPECT_EQ(read(m_files.path("./picture.png"))["error"], os_error(EACCES));
  // The dropped file is still there to read: refusals used nothing up.
  EXPECT_EQ(read(picture)["value"], "cG5n");
}

TEST_F(ReadDroppedFile, DroppedPathsStillMeetTheFileChecks) {
  const std::string folder = m_files.path("folder.png");
  std::filesystem::create_directories(folder);
  const std::string gone = m_files.write("gone.png", "x");
  std::filesystem::remove(gone);
  drop({folder, gone});
  // A grant does not skip the reader's own checks: a folder gives EISDIR and a missing file gives
  // ENOENT.
  EXPECT_EQ(read(folder)["error"], os_error(EISDIR));
  EXPECT_EQ(read(gone)["error"], os_error(ENOENT));
}

TEST_F(ReadDroppedFile, DropsReachingNoListenerOrAnOldDocumentGrantNothing) {
  const std::string file = m_files.write("a.png", "a");
  m_operations.page_replaced();  // the new document listens to nothing yet
  drop({file});
  // After the page is replaced the drag-drop listener is gone, so this drop grants nothing.
  EXPECT_EQ(read(file)["error"], os_error(EACCES));

  call("event.listen", {{"event", "drag-drop"}, {"target", "main"}});
  drop({file});
  // Here the grant was made, but page_replaced() removes it before the read.
  m_operations.page_replaced();
  EXPECT_EQ(read(file)["error"], os_error(EACCES));

  // Only the drop itself grants: entering with files does not.
  call("event.listen", {{"event", "drag-enter"}, {"target", "main"}});
  m_operations.handle_drop({platform::DropEvent::Kind::Enter, {file}, 0, 0});
  EXPECT_EQ(read(file)["error"], os_error(EACCES));
}

TEST_F(HostOperationsTest, StartUpTraceIsAnOperationOnlyWhileTracing) {
  EXPECT_EQ(call("trace.rendered")["ok"], false);
  std::vector<json> timelines;
  m_operations.trace_rendering([&](const json& timeline) { timelines.push_back(timeline); });
  EXPECT_EQ(call("trace.rendered")["ok"], true);
  const json timeline = {{"now", 12.5}, {"marks", {{"scripts run", 10}}}};
  EXPECT_EQ(call("trace.rendered", {{"timeline", timeline}})["ok"], true);
  // A timeline that is not an object fails the argument check, so the callback records only two
  // timelines.
  EXPECT_EQ(call("trace.rendered", {{"timeline", "late"}})["ok"], false);
  EXPECT_EQ(timelines, (std::vector<json>{json::object(), timeline}));
}

TEST_F(HostOperationsTest, EventsReachOnlyListenedEventsUntilUnlistenedOrReplaced) {
  platform::DropEvent drop{platform::DropEvent::Kind::Drop, {"/tmp/a.png"}, 5, 6};
  m_operations.handle_drop(drop);
  EXPECT_TRUE(m_engine.scripts.empty());

  json id = call("event.listen", {{"event", "drag-drop"}, {"target", "main"}})["value"];
  ASSERT_TRUE(id.is_number_integer());
  // The page listens only to drag-drop, so an Over event produces no script.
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
  // The non-UTF-8 byte arrives in the script as the UTF-8 bytes of U+FFFD.
  EXPECT_NE(m_engine.scripts[1].find("caf\xef\xbf\xbd.png"), std::string::npos);

  m_operations.page_replaced();
  m_operations.handle_drop(drop);
  EXPECT_EQ(m_engine.scripts.size(), 2u);
}

}  // namespace

// A close the user asks for through the window manager, as the window reports it.
class CloseRequestTest : public HostOperationsTest {
 protected:
  CloseRequestTest() {
    // The fake asks this handler on each request_close(). Judging by the first test below, it
    // closes itself at once when the handler returns true.
    m_engine.set_close_request_handler([this] { return m_operations.close_requested(); });
  }
  void follow_close_requests() {
    ASSERT_EQ(call("event.listen", {{"event", "close-requested"}})["ok"], true);
  }
  bool asked_page() const {
    return !m_engine.scripts.empty() &&
           m_engine.scripts.back().find(R"("event":"close-requested")") != std::string::npos;
  }
  // Dispatched work (the close itself) runs.
  void settle() { m_engine.run_queued(); }
};

TEST_F(CloseRequestTest, APageThatFollowsNoRequestsClosesAtOnce) {
  m_engine.request_close();
  EXPECT_TRUE(m_engine.closed);
  EXPECT_TRUE(m_engine.scripts.empty());
  EXPECT_TRUE(m_engine.delayed.empty());
}

TEST_F(CloseRequestTest, ThePageIsAskedAndClosesWhenItsWorkIsSent) {
  follow_close_requests();
  m_engine.request_close();
  settle();
  EXPECT_FALSE(m_engine.closed);
  EXPECT_TRUE(asked_page());
  ASSERT_EQ(m_engine.delayed.size(), 1u);
  // Each delayed entry pairs a delay with its callback, and the delay here is the close wait.
  EXPECT_EQ(m_engine.delayed[0].first, tessaro::app::HostOperations::kCloseWait);

  EXPECT_EQ(call("window.close")["ok"], true);
  settle();
  EXPECT_TRUE(m_engine.closed);
}

TEST_F(CloseRequestTest, APageThatDoesNotAnswerIsClosedAfterTheLimit) {
  follow_close_requests();
  m_engine.request_close();
  settle();
  EXPECT_FALSE(m_engine.closed);
  // Firing the timer by hand stands for the page never answering within kCloseWait.
  m_engine.delayed.at(0).second();
  settle();
  EXPECT_TRUE(m_engine.closed);
}

TEST_F(CloseRequestTest, ASecondRequestClosesAtOnce) {
  follow_close_requests();
  m_engine.request_close();
  settle();
  EXPECT_FALSE(m_engine.closed);
  m_engine.request_close();
  // The second request closes at once, without waiting for the queue.
  EXPECT_TRUE(m_engine.closed);
  // Only the one page request: the second close asks no one.
  EXPECT_EQ(m_engine.scripts.size(), 1u);
}

TEST_F(CloseRequestTest, AReloadDuringTheWaitCloses) {
  follow_close_requests();
  m_engine.request_close();
  settle();
  EXPECT_FALSE(m_engine.closed);
  // The new document cannot answer the old question, so the gate closes the window.
  m_operations.page_replaced();
  settle();
  EXPECT_TRUE(m_engine.closed);
}

TEST_F(CloseRequestTest, ALimitLeftOverAfterTheOperationsAreGoneDoesNothing) {
  FakeEngine engine;
  {
    tessaro::app::HostOperations operations(engine, {"Tessaro", "0.1.0", "x"}, "main");
    operations.handle_message(
        R"({"id":1,"name":"event.listen","args":{"event":"close-requested"}})", [](std::string) {});
    EXPECT_FALSE(operations.close_requested());
  }
  ASSERT_EQ(engine.delayed.size(), 1u);
  // The weak pointer has expired, so the timer does nothing and no close is queued.
  engine.delayed[0].second();
  engine.run_queued();
  EXPECT_FALSE(engine.closed);
}
