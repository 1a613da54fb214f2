#include "close_gate.hpp"

namespace tessaro {

CloseGate::Step CloseGate::requested(bool page_listens) {
  // A second request during the wait means the user will not wait any longer.
  if (m_waiting || !page_listens) {
    m_waiting = false;
    return Step::Close;
  }
  m_waiting = true;
  ++m_wait;
  return Step::AskPage;
}

CloseGate::Step CloseGate::page_closes() {
  m_waiting = false;
  return Step::Close;
}

CloseGate::Step CloseGate::time_limit(uint64_t wait) {
  if (!m_waiting || wait != m_wait) return Step::Nothing;
  m_waiting = false;
  return Step::Close;
}

CloseGate::Step CloseGate::page_replaced() {
  if (!m_waiting) return Step::Nothing;
  m_waiting = false;
  return Step::Close;
}

}  // namespace tessaro
