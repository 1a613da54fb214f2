// The messages written straight as text: byte for byte the envelope the values would give.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "conversations/conversation_json.hpp"
#include "conversations/message_list_text.hpp"
#include "core/reply.hpp"

namespace tessaro::service::conversations {
namespace {

// The reference result: each message goes through message_json and the payload through envelope.
// message_list_envelope must match this byte for byte.
std::string expected_envelope(const OpenedConversation& opened, bool paged) {
  nlohmann::json result = nlohmann::json::array();
  for (const auto& message : opened.messages) result.push_back(message_json(message));
  nlohmann::json payload = {{"Result", std::move(result)},
                            {"chat_id", opened.summary.id},
                            {"chat_title", opened.summary.title},
                            {"model_name", opened.summary.model_name},
                            {"model_type", opened.summary.model_type}};
  // Only a paged list carries message_count, so both shapes are compared.
  if (paged) payload["message_count"] = opened.message_count;
  return envelope(Reply::ok(std::move(payload))).body;
}

TEST(MessageListText, IsTheEnvelopeOfTheMessages) {
  // The texts mix quotes, markup, tabs, control bytes, backslashes and broken UTF-8, and the times
  // include zero and a negative value. Each of these is something the hand-written text must
  // escape or format just as the library does.
  const std::vector<StoredMessage> messages = {
      {11, 0, "user", "你好 <b>\"引号\"</b>", R"("你好")", "", false, 1767225599},
      {12, 1, "assistant", "tab\there \x01 and broken \xE4\xB8 \\ end", "", "想一想\n\r", true,
       4102444800},
      // Attached notes are named from the content; a broken part is passed over.
      {9007199254740993, 2, "user", "看这两篇",
       R"([{"type":"text","text":"看"},{"type":"document","document_id":7,"name":"计划 \"甲\""},)"
       R"({"type":"document","document_id":"x"},{"type":"document","document_id":8}])",
       "", false, 0},
      // Only a user's message names notes.
      {14, 3, "assistant", "", R"([{"type":"document","document_id":7,"name":"n"}])", "", false,
       -1},
  };
  // Zero, one and all four messages are each tried paged and unpaged: the empty array and the
  // separators between items are the likeliest places for the two paths to differ.
  for (const size_t count : {size_t{0}, size_t{1}, messages.size()}) {
    for (const bool paged : {false, true}) {
      // The summary's title holds quotes and a byte that is not valid UTF-8, so chat_title is also
      // checked against the library's replacement of broken text.
      OpenedConversation opened{
          {5, "对话 \"一\" \xFF", "深度求索", "deepseek", true, 1, 2},
          std::vector<StoredMessage>(messages.begin(), messages.begin() + count),
          1000};
      EXPECT_EQ(message_list_envelope(opened, paged), expected_envelope(opened, paged))
          << count << " " << paged;
    }
  }
}

}  // namespace
}  // namespace tessaro::service::conversations
