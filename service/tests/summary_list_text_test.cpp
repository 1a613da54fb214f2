// The history written straight as text: byte for byte the envelope the values would give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "conversations/conversation_json.hpp"
#include "conversations/summary_list_text.hpp"
#include "core/reply.hpp"

namespace tessaro::service::conversations {
namespace {

// Compares `summary_list_envelope` byte for byte against serialising each `summary_json` through
// `envelope`, for four member names and for zero, one and all summaries.
TEST(SummaryListText, IsTheEnvelopeOfTheSummaries) {
  // Covers quotes, a tab, a control byte, the truncated bytes the text names, and empty strings.
  // The id 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
  const std::vector<ConversationSummary> summaries = {
      {1, "对话 \"一\"", "gpt-4o-mini", "openai", true, 1767225599, 1781234567},
      {9007199254740993, "tab\there \x01 and broken \xE4\xB8", "模型", "", false, 0, 4102444800},
      {3, "", "m", "t", false, 253402300800, -1},
  };
  for (const char* member : {"Chats", "FavoriteChats", "Result", "Zeta"}) {
    for (const size_t count : {size_t{0}, size_t{1}, summaries.size()}) {
      const std::vector<ConversationSummary> some(summaries.begin(), summaries.begin() + count);
      nlohmann::json list = nlohmann::json::array();
      for (const auto& summary : some) list.push_back(summary_json(summary));
      const std::string expected = envelope(Reply::ok({{member, std::move(list)}})).body;
      EXPECT_EQ(summary_list_envelope(some, member), expected) << member << " " << count;
    }
  }
}

// A body passed to `ok_written` must go out unchanged, with status 200 and the JSON content type
// as the first header.
TEST(SummaryListText, GoesOutAsItWasWritten) {
  const Response response =
      envelope(Reply::ok_written(R"({"Chats":[],"Message":"","Status":200})"));
  EXPECT_EQ(response.body, R"({"Chats":[],"Message":"","Status":200})");
  EXPECT_EQ(response.status, 200);
  EXPECT_FALSE(response.headers.empty());
  EXPECT_EQ(response.headers.front().second, "application/json; charset=utf-8");
}

}  // namespace
}  // namespace tessaro::service::conversations
