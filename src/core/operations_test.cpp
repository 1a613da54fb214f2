#include "operations.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using tessaro::check_call;

TEST(Grants, MainWindowHoldsTheInterfaceOperationsAndNothingElseHoldsAny) {
  for (const char* name :
       {"window.is_maximized", "window.maximize", "window.unmaximize", "window.minimize",
        "window.close", "window.start_dragging", "window.toggle_maximize", "event.listen",
        "event.unlisten", "open", "read_file_as_base64", "app.name", "app.version", "window.title",
        "window.inner_size", "window.is_minimized", "window.is_focused", "window.is_visible"}) {
    EXPECT_TRUE(tessaro::is_granted("main", name)) << name;
    EXPECT_FALSE(tessaro::is_granted("other", name)) << name;
  }
  EXPECT_FALSE(tessaro::is_granted("main", "window.set_title"));
  EXPECT_FALSE(tessaro::is_granted("main", "window.set_size"));
  EXPECT_FALSE(tessaro::is_granted("main", "shell.execute"));
  EXPECT_FALSE(tessaro::is_granted("Main", "window.close"));
}

TEST(CheckCall, AcceptsWellFormedCalls) {
  struct Case {
    const char* name;
    json args;
  } cases[] = {
      {"window.close", json::object()},
      {"window.close", {{"extra", 1}}},
      {"read_file_as_base64", {{"filePath", "/tmp/a.png"}}},
      {"event.listen", {{"event", "drag-drop"}, {"target", "main"}}},
      {"event.listen", {{"event", "drag-drop"}, {"target", {{"kind", "Any"}}}}},
      {"event.listen", {{"event", "drag-drop"}}},
      {"event.unlisten", {{"id", 3}}},
      {"event.unlisten", {{"id", 3.0}}},
      {"open", {{"path", "https://example.com"}}},
  };
  for (const auto& c : cases) EXPECT_TRUE(check_call("main", c.name, c.args)) << c.name << c.args;
}

TEST(CheckCall, RefusalsNameTheCommandAndArgument) {
  struct Case {
    const char* label;
    const char* name;
    json args;
    std::vector<std::string> mentions;
  } cases[] = {
      {"main", "no.such.thing", json::object(), {"unknown operation", "`no.such.thing`"}},
      {"main", "window.set_title", {{"title", "x"}}, {"not allowed", "`window.set_title`"}},
      {"popup", "window.close", json::object(), {"not allowed", "`popup`"}},
      {"main",
       "read_file_as_base64",
       json::object(),
       {"missing", "`filePath`", "`read_file_as_base64`"}},
      {"main", "read_file_as_base64", {{"filePath", nullptr}}, {"missing", "`filePath`"}},
      {"main", "read_file_as_base64", {{"filePath", 42}}, {"invalid", "`filePath`", "a string"}},
      {"main", "read_file_as_base64", {{"path", "/tmp/x"}}, {"missing", "`filePath`"}},
      {"main", "open", {{"path", json::array()}}, {"`path`", "`open`"}},
      {"main", "event.listen", {{"target", "main"}}, {"`event`", "`event.listen`"}},
      {"main", "event.listen", {{"event", "x"}, {"target", 1}}, {"`target`"}},
      {"main", "event.unlisten", {{"id", "3"}}, {"`id`", "an integer"}},
      {"main", "event.unlisten", {{"id", 1.5}}, {"`id`"}},
      {"main", "window.close", json::array(), {"must be an object"}},
  };
  for (const auto& c : cases) {
    auto checked = check_call(c.label, c.name, c.args);
    ASSERT_FALSE(checked) << c.name << c.args;
    for (const auto& word : c.mentions)
      EXPECT_NE(checked.error().message.find(word), std::string::npos)
          << checked.error().message << " lacks " << word;
  }
}

}  // namespace
