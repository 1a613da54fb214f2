#pragma once

// Answers that carry their reasoning inline, as a `<think>…</think>` block opening the content,
// told apart while they stream, so the reasoning is never shown as the answer's text. Pure.

#include <string>
#include <string_view>

namespace tessaro::service::ai {

class ThinkStream {
 public:
  struct Pieces {
    std::string reasoning;
    std::string answer;
  };

  // The pieces `text` completes. Text that may still turn out to be a tag is held back.
  Pieces feed(std::string_view text);
  // At the end of the answer: whatever was held back, as what it was taken for.
  Pieces finish();

 private:
  enum class State { opening, thinking, answering };

  void take_thinking(Pieces& pieces);

  State m_state = State::opening;
  std::string m_held;
};

}  // namespace tessaro::service::ai
