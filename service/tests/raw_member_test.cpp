// Finding a member's exact text in a parsed body: what the document save stores.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "documents/raw_member.hpp"

namespace tessaro::service::documents {
namespace {

// found holds the exact source text expected for the member, or nullopt when the top-level object
// has no such member.
struct Case {
  const char* name;
  std::string body;
  std::optional<std::string> found;
};

TEST(RawMember, FindsTheExactTextOfTheNamedMember) {
  const std::vector<Case> cases = {
      {"plain", R"({"view_id":1,"view_content":[1, 2.50]})", "[1, 2.50]"},
      {"first member, spaces around", " {\n \"view_content\" :\t{\"a\":\"}]\\\"\"} , \"x\":1}",
       R"({"a":"}]\""})"},
      {"brackets and quotes inside strings", R"({"view_content":["]}",{"k":"[{\\\"}]}"}],"z":0})",
       R"(["]}",{"k":"[{\\\"}]}"}])"},
      {"an escaped name still names it", R"({"view\u005fcontent":"x"})", R"("x")"},
      {"a repeated name: the last, as the parser keeps it",
       R"({"view_content":1,"view_content":[2]})", "[2]"},
      {"a nested member of that name is not it", R"({"a":{"view_content":1}})", std::nullopt},
      {"byte order mark", "\xEF\xBB\xBF{\"view_content\":true}", "true"},
      {"number at the end", R"({"view_content":-1.5e3})", "-1.5e3"},
      {"absent", R"({"view_id":1})", std::nullopt},
      {"empty object", "{}", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each body must first parse as JSON, so a miss is raw_member's own answer and not the result
    // of bad input.
    ASSERT_FALSE(nlohmann::json::parse(c.body, nullptr, false).is_discarded()) << c.name;
    const auto found = raw_member(c.body, "view_content");
    ASSERT_EQ(found.has_value(), c.found.has_value()) << c.name;
    // Compares a string copy of whatever raw_member returned with the expected text.
    if (found) EXPECT_EQ(std::string(*found), *c.found) << c.name;
  }
}

}  // namespace
}  // namespace tessaro::service::documents
