/*
 * Separates a streamed reply into reasoning and answer using three states. While opening, text is
 * held until the first non-white characters show whether `<think>` begins the content. While
 * thinking, text goes out as reasoning, except for a tail that could be the start of `</think>`.
 * Once answering, text passes straight through. finish() hands over whatever is still held and
 * leaves the stream answering.
 */
#include "ai/think_stream.hpp"

#include <algorithm>

namespace tessaro::service::ai {
namespace {

constexpr std::string_view kOpen = "<think>";
constexpr std::string_view kClose = "</think>";

// How many bytes at the end of `text` could begin `tag`. Tags are ASCII, so the cut before
// them never splits a character.
size_t partial_tag_at_end(std::string_view text, std::string_view tag) {
  // Tries the longest candidate first, and stays below the full tag length because a whole tag is
  // found by find() instead; for example, "ab</th" gives 4.
  for (size_t length = std::min(text.size(), tag.size() - 1); length > 0; --length) {
    if (text.substr(text.size() - length) == tag.substr(0, length)) return length;
  }
  return 0;
}

}  // namespace

ThinkStream::Pieces ThinkStream::feed(std::string_view text) {
  Pieces pieces;
  if (m_state == State::answering) {
    pieces.answer = text;
    return pieces;
  }
  m_held.append(text);
  if (m_state == State::opening) {
    const size_t start = m_held.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return pieces;  // only white space yet
    const std::string_view rest = std::string_view(m_held).substr(start);
    // A partial tag such as "<thi" may still be completed by a later feed, so everything is held.
    if (rest.size() < kOpen.size() && kOpen.substr(0, rest.size()) == rest) return pieces;
    if (rest.substr(0, kOpen.size()) != kOpen) {
      m_state = State::answering;
      pieces.answer = std::move(m_held);
      m_held.clear();
      return pieces;
    }
    m_held.erase(0, start + kOpen.size());
    m_state = State::thinking;
  }
  take_thinking(pieces);
  return pieces;
}

void ThinkStream::take_thinking(Pieces& pieces) {
  const size_t close = m_held.find(kClose);
  if (close != std::string::npos) {
    pieces.reasoning = m_held.substr(0, close);
    pieces.answer = m_held.substr(close + kClose.size());
    m_held.clear();
    m_state = State::answering;
    return;
  }
  const size_t keep = partial_tag_at_end(m_held, kClose);
  pieces.reasoning = m_held.substr(0, m_held.size() - keep);
  m_held.erase(0, m_held.size() - keep);
}

ThinkStream::Pieces ThinkStream::finish() {
  Pieces pieces;
  if (m_state == State::thinking) {
    pieces.reasoning = std::move(m_held);
  } else {
    pieces.answer = std::move(m_held);
  }
  m_held.clear();
  m_state = State::answering;
  return pieces;
}

}  // namespace tessaro::service::ai
