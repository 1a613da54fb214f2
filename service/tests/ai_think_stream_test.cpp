// Inline reasoning told apart while an answer streams, however the vendor cut its pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/think_stream.hpp"

namespace tessaro::service::ai {
namespace {

// All reasoning and all answer text from one run, joined across pieces.
struct Joined {
  std::string reasoning;
  std::string answer;
};

// Feeds the text in pieces of the given byte size, the last one shorter (substr stops at the end),
// then finish gives back whatever was held while a tag could still be forming.
Joined feed_in_pieces(const std::string& text, size_t piece) {
  ThinkStream stream;
  Joined joined;
  const auto take = [&](const ThinkStream::Pieces& pieces) {
    joined.reasoning += pieces.reasoning;
    joined.answer += pieces.answer;
  };
  for (size_t at = 0; at < text.size(); at += piece) take(stream.feed(text.substr(at, piece)));
  take(stream.finish());
  return joined;
}

TEST(ThinkStream, SplitsTheSameWayWhereverTheTextIsCut) {
  struct Case {
    std::string name;
    std::string text;
    std::string reasoning;
    std::string answer;
  };
  // Only a tag at the start, after white space, opens reasoning; that white space is dropped, yet
  // the "\n" after the closing tag stays in the answer. An unclosed reasoning stays reasoning at
  // the end, while a lone "<thi" returns as answer text.
  const std::vector<Case> cases = {
      {"no reasoning", "直接回答 <b>", "", "直接回答 <b>"},
      {"reasoning first", "<think>想一想</think>答案", "想一想", "答案"},
      {"white space before the tag", " \n<think>想</think>\n答", "想", "\n答"},
      {"a tag later in the answer is text", "答案里有 <think>标签</think>", "",
       "答案里有 <think>标签</think>"},
      {"something like the tag", "<thin>不是</thin>", "", "<thin>不是</thin>"},
      {"a closing tag look-alike inside the reasoning", "<think>a</thi b</think>c", "a</thi b",
       "c"},
      {"never closed (a cut-off answer)", "<think>想到一半", "想到一半", ""},
      {"only the opening of the tag", "<thi", "", "<thi"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    // Every piece size from 1 byte to the whole text, at least 1 so the empty case still runs;
    // small sizes cut through the multi-byte Chinese characters and the tags.
    for (size_t piece = 1; piece <= std::max<size_t>(c.text.size(), 1); ++piece) {
      const Joined joined = feed_in_pieces(c.text, piece);
      EXPECT_EQ(joined.reasoning, c.reasoning) << c.name << ", pieces of " << piece;
      EXPECT_EQ(joined.answer, c.answer) << c.name << ", pieces of " << piece;
    }
  }
}

TEST(ThinkStream, ReasoningLeavesBeforeTheAnswerEnds) {
  ThinkStream stream;
  EXPECT_EQ(stream.feed("<think>第一").reasoning, "第一");
  // "</" could begin the closing tag: held until it is known.
  const auto held = stream.feed("步</");
  EXPECT_EQ(held.reasoning, "步");
  EXPECT_EQ(held.answer, "");
  // Completing the tag drops the held "</" for good: nothing of the tag reaches either side.
  const auto closed = stream.feed("think>答");
  EXPECT_EQ(closed.reasoning, "");
  EXPECT_EQ(closed.answer, "答");
}

}  // namespace
}  // namespace tessaro::service::ai
