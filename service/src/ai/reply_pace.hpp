#pragma once

// Cuts off a vendor reply that has begun but then only trickles in. The wait before the reply
// begins is left to the call's time-out: a model asked without streaming sends nothing (or only
// keep-alive whitespace) until it has finished thinking, which can take minutes.

#include <chrono>
#include <cstddef>
#include <string_view>

namespace tessaro::service::ai {

struct LowSpeedLimit {
  size_t min_bytes = 1024;                  // at least this much
  std::chrono::milliseconds window{10000};  // in every window of this length
};

class ReplyPace {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ReplyPace(LowSpeedLimit limit) : m_limit(limit) {}

  // Bytes of the reply body as they arrive.
  void received(std::string_view bytes, Clock::time_point now);
  // True once a whole window since the reply began brought fewer than min_bytes.
  bool too_slow(Clock::time_point now);

 private:
  LowSpeedLimit m_limit;
  bool m_begun = false;
  Clock::time_point m_window_start;
  size_t m_window_bytes = 0;
};

}  // namespace tessaro::service::ai
