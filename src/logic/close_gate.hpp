#pragma once

#include <cstdint>

namespace tessaro {

// Decides when the window may close after the user asked for it some other way than through the
// page (the window manager's close, Alt+F4): the page gets the chance to send work it still
// holds (document saves) and then closes the window itself, but a page that does not answer in
// time, or a user who asks again meanwhile, closes it at once.
class CloseGate {
 public:
  enum class Step {
    Close,    // let the window go now
    AskPage,  // keep it open, tell the page, and start the time limit for `wait()`
    Nothing,  // nothing changes
  };

  // The user or the system asked to close. `page_listens`: the page follows close requests.
  Step requested(bool page_listens);
  // The page asked to close; it only does so once its work is sent.
  Step page_closes();
  // The time limit of wait `wait` passed; earlier waits' limits change nothing.
  Step time_limit(uint64_t wait);
  // A new document replaced the one that was asked: no one is left to answer.
  Step page_replaced();

  bool waiting() const { return m_waiting; }
  // The number of the wait in progress (or the last one), for its time limit.
  uint64_t wait() const { return m_wait; }

 private:
  bool m_waiting = false;
  uint64_t m_wait = 0;
};

}  // namespace tessaro
