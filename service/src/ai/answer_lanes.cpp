#include "ai/answer_lanes.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>

namespace tessaro::service::ai {

struct AnswerLanes::State {
  std::chrono::milliseconds wait;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::pair<int64_t, int64_t>, Hold*> running;  // user and conversation

  // Stops the answer running on the conversation and waits until it is stored or given up.
  void wait_turn(std::unique_lock<std::mutex>& lock, std::pair<int64_t, int64_t> key) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const auto found = running.find(key);
      if (found == running.end()) return;
      Hold* before = found->second;
      before->m_stop = true;
      // A store under way is a single write: it is waited for, never cut short.
      if (before->m_storing) {
        changed.wait(lock);
      } else if (changed.wait_until(lock, deadline) == std::cv_status::timeout) {
        const auto still = running.find(key);
        if (still != running.end() && still->second == before && !before->m_storing) {
          before->m_given_up = true;
          running.erase(still);
          return;
        }
      }
    }
  }
};

namespace {

// The conversation the call names; 0 (no conversation has it) when the body names none, which
// the call refuses later anyway.
std::pair<int64_t, int64_t> lane_of(const Call& call) {
  const auto chat_id = call.body.find("chat_id");
  const bool named = chat_id != call.body.end() && chat_id->is_number_integer();
  return {call.user(), named ? chat_id->get<int64_t>() : 0};
}

}  // namespace

AnswerLanes::Hold::Hold(std::shared_ptr<State> state, int64_t user, int64_t chat_id)
    : m_state(std::move(state)), m_user(user), m_chat_id(chat_id) {}

AnswerLanes::Hold::~Hold() {
  release();
}

bool AnswerLanes::Hold::stop_asked() const {
  std::lock_guard lock(m_state->mutex);
  return m_stop;
}

bool AnswerLanes::Hold::claim_storing() {
  std::lock_guard lock(m_state->mutex);
  if (m_given_up) return false;
  m_storing = true;
  return true;
}

void AnswerLanes::Hold::release() {
  std::lock_guard lock(m_state->mutex);
  if (m_released) return;
  m_released = true;
  const auto found = m_state->running.find({m_user, m_chat_id});
  if (found != m_state->running.end() && found->second == this) m_state->running.erase(found);
  m_state->changed.notify_all();
}

AnswerLanes::AnswerLanes(std::chrono::milliseconds wait) : m_state(std::make_shared<State>()) {
  m_state->wait = wait;
}

std::shared_ptr<AnswerLanes::Hold> AnswerLanes::hold(const Call& call) {
  const auto key = lane_of(call);
  auto held = std::make_shared<Hold>(m_state, key.first, key.second);
  std::unique_lock lock(m_state->mutex);
  m_state->wait_turn(lock, key);
  m_state->running[key] = held.get();
  return held;
}

void AnswerLanes::wait_turn(const Call& call) {
  std::unique_lock lock(m_state->mutex);
  m_state->wait_turn(lock, lane_of(call));
}

}  // namespace tessaro::service::ai
