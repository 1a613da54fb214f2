/*
 * Tests parse_bridge_call and the two answer builders. parse_bridge_call turns a call text into
 * id, name and args, and also writes the id it found into its second argument, so a refusal can
 * still be answered. bridge_success and bridge_failure build answer texts, which are parsed back
 * to JSON and compared as a whole.
 */
#include "bridge_message.hpp"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using tessaro::parse_bridge_call;

TEST(BridgeMessage, ReadsCallsWithAndWithoutArguments) {
  json id;
  auto call = parse_bridge_call(R"({"id":7,"name":"open","args":{"path":"https://a.b"}})", id);
  ASSERT_TRUE(call);
  EXPECT_EQ(call.value().id, 7);
  EXPECT_EQ(call.value().name, "open");
  EXPECT_EQ(call.value().args["path"], "https://a.b");

  // A missing args member and an explicit null both become an empty object, so callers can index
  // args without checking for null first.
  for (const char* text :
       {R"({"id":1,"name":"window.close"})", R"({"id":1,"name":"window.close","args":null})"}) {
    auto bare = parse_bridge_call(text, id);
    ASSERT_TRUE(bare) << text;
    EXPECT_EQ(bare.value().args, json::object()) << text;
  }
}

TEST(BridgeMessage, RejectsMalformedCallsButKeepsTheIdToAnswer) {
  struct Case {
    const char* text;
    json id;
  } cases[] = {
      {"not json", nullptr},
      {"[1,2]", nullptr},
      {R"({"name":"open"})", nullptr},
      {R"({"id":"7","name":"open"})", nullptr},
      {R"({"id":3})", 3},
      {R"({"id":4,"name":5})", 4},
      {R"({"id":5,"name":"open","args":"https://a.b"})", 5},
      {R"({"id":6,"name":"open","args":[1]})", 6},
  };
  for (const auto& c : cases) {
    // The id starts as a marker so the check below shows whether parsing overwrote it. It becomes
    // null when the text has no usable integer id (as with the quoted "7"). It becomes the number
    // once one was read, even if a later member is bad.
    json id = "unset";
    auto call = parse_bridge_call(c.text, id);
    EXPECT_FALSE(call) << c.text;
    EXPECT_FALSE(call.error().message.empty()) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
}

TEST(BridgeMessage, AnswersCarryIdAndValueOrError) {
  EXPECT_EQ(json::parse(tessaro::bridge_success(9, json{{"width", 1}})),
            (json{{"id", 9}, {"ok", true}, {"value", {{"width", 1}}}}));
  EXPECT_EQ(json::parse(tessaro::bridge_success(2, nullptr)),
            (json{{"id", 2}, {"ok", true}, {"value", nullptr}}));
  // Error texts from the system may contain quotes and any Unicode.
  const std::string text = "没有那个文件或目录 \"x\" (os error 2)";
  EXPECT_EQ(json::parse(tessaro::bridge_failure(nullptr, text)),
            (json{{"id", nullptr}, {"ok", false}, {"error", text}}));
}

}  // namespace
