/*
 * Tests the grant rule and check_call with small spec tables. kNone has one optional argument that
 * is never given, kPath one required string, kListen a required string plus an optional
 * string-or-object, and kId one required integer. Accepted calls run as the main window. Refusals
 * check that the error text contains each expected word.
 */
#include "operations.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using tessaro::ArgSpec;
using tessaro::ArgType;
using tessaro::check_call;

constexpr ArgSpec kNone[] = {{"unused", ArgType::Object, false}};
constexpr ArgSpec kPath[] = {{"filePath", ArgType::String}};
constexpr ArgSpec kListen[] = {{"event", ArgType::String},
                               {"target", ArgType::StringOrObject, false}};
constexpr ArgSpec kId[] = {{"id", ArgType::Integer}};

TEST(Grants, OnlyTheMainWindowHoldsAny) {
  EXPECT_TRUE(tessaro::holds_grants("main"));
  // The label is compared exactly, so case matters.
  EXPECT_FALSE(tessaro::holds_grants("Main"));
  EXPECT_FALSE(tessaro::holds_grants("popup"));
  EXPECT_FALSE(tessaro::holds_grants(""));
}

// Extra arguments that no spec names pass, and so does 3.0 where an integer is expected.
TEST(CheckCall, AcceptsWellFormedCalls) {
  struct Case {
    std::span<const ArgSpec> specs;
    json args;
  } cases[] = {
      {{}, json::object()},
      {kNone, {{"extra", 1}}},
      {kPath, {{"filePath", "/tmp/a.png"}}},
      {kListen, {{"event", "drag-drop"}, {"target", "main"}}},
      {kListen, {{"event", "drag-drop"}, {"target", {{"kind", "Any"}}}}},
      {kListen, {{"event", "drag-drop"}}},
      {kId, {{"id", 3}}},
      {kId, {{"id", 3.0}}},
  };
  for (const auto& c : cases) EXPECT_TRUE(check_call("main", "op", c.specs, c.args)) << c.args;
}

// The popup row shows that the window check comes before any other. The "path" row shows that a
// wrongly named argument is reported as the required one it failed to supply. The array row fails
// the object check even with no specs.
TEST(CheckCall, RefusalsNameTheCommandAndArgument) {
  struct Case {
    const char* label;
    std::span<const ArgSpec> specs;
    json args;
    std::vector<std::string> mentions;
  } cases[] = {
      {"popup", {}, json::object(), {"not allowed", "`popup`", "`op`"}},
      {"main", kPath, json::object(), {"missing", "`filePath`", "`op`"}},
      {"main", kPath, {{"filePath", nullptr}}, {"missing", "`filePath`"}},
      {"main", kPath, {{"filePath", 42}}, {"invalid", "`filePath`", "a string", "`op`"}},
      {"main", kPath, {{"path", "/tmp/x"}}, {"missing", "`filePath`"}},
      {"main", kListen, {{"target", "main"}}, {"`event`", "`op`"}},
      {"main", kListen, {{"event", "x"}, {"target", 1}}, {"`target`", "a string or an object"}},
      {"main", kId, {{"id", "3"}}, {"`id`", "an integer"}},
      {"main", kId, {{"id", 1.5}}, {"`id`"}},
      {"main", {}, json::array(), {"must be an object"}},
  };
  for (const auto& c : cases) {
    auto checked = check_call(c.label, "op", c.specs, c.args);
    ASSERT_FALSE(checked) << c.args;
    for (const auto& word : c.mentions)
      EXPECT_NE(checked.error().message.find(word), std::string::npos)
          << checked.error().message << " lacks " << word;
  }
  EXPECT_EQ(tessaro::unknown_operation("x.y").message, "unknown operation `x.y`");
}

}  // namespace
