#pragma once

// One streamed answer per conversation at a time, in the order of the questions. A new question
// on a conversation stops the answer still running there and waits until that answer is stored,
// so a conversation's rows always read question, answer, question, answer — also when the reader
// of the first answer left and asked again before the vendor said anything more.

#include <chrono>
#include <cstdint>
#include <memory>

#include "core/call.hpp"

namespace tessaro::service::ai {

class AnswerLanes {
  struct State;

 public:
  // A streamed answer's hold on its conversation, from before its question is stored until its
  // answer is stored or given up. Dropping it frees the conversation too.
  class Hold {
   public:
    Hold(std::shared_ptr<State> state, int64_t user, int64_t chat_id);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // A newer question came for this conversation: the answer should end now.
    bool stop_asked() const;
    // Whether the answer may be stored now. False when a newer question could wait no longer
    // and went ahead: stored now, the answer would come after that question.
    bool claim_storing();
    // The answer is stored (or will not be): the next question may go ahead.
    void release();

   private:
    friend class AnswerLanes;
    friend struct AnswerLanes::State;
    std::shared_ptr<State> m_state;
    int64_t m_user;
    int64_t m_chat_id;
    // Guarded by the state's mutex.
    bool m_stop = false;
    bool m_storing = false;
    bool m_given_up = false;
    bool m_released = false;
  };

  // `wait`: how long a question waits for the answer before it. A stopped answer ends within
  // about a second (the vendor call is asked that often whether it is still wanted), so this is
  // reached only when that answer is stuck; it is then given up and never stored.
  explicit AnswerLanes(std::chrono::milliseconds wait = std::chrono::seconds(10));

  // For a streamed answer: waits its turn on the call's conversation, then holds it.
  std::shared_ptr<Hold> hold(const Call& call);
  // For an answer that is not streamed: waits its turn only (it cannot be stopped midway, so it
  // holds nothing).
  void wait_turn(const Call& call);

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace tessaro::service::ai
