/*
 * Drives CloseGate through scripted event sequences and checks the step each event returns. apply
 * maps each Event kind to one gate call. It reads the gate's current wait number, so a time limit
 * can be fired for the wait in progress or for the one before it. Each case starts on a fresh
 * gate. After every step other than Nothing, the gate's waiting flag must match whether that step
 * was AskPage.
 */
#include "close_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tessaro::CloseGate;
using Step = CloseGate::Step;

// One event that reaches the gate, and the step it must answer with.
struct Event {
  // RequestNoListener is a request while the page follows no close requests; StaleTimeLimit fires
  // the limit of the previous wait number.
  enum Kind { Request, RequestNoListener, PageCloses, TimeLimit, StaleTimeLimit, Replaced } kind;
  Step expected;
};

Step apply(CloseGate& gate, Event::Kind kind) {
  switch (kind) {
    case Event::Request:
      return gate.requested(true);
    case Event::RequestNoListener:
      return gate.requested(false);
    case Event::PageCloses:
      return gate.page_closes();
    case Event::TimeLimit:
      return gate.time_limit(gate.wait());
    case Event::StaleTimeLimit:
      // In the only case that uses it, two requests have run, so wait() is 2 and the limit of wait
      // 1 is fired; the gate ignores it because only the current number closes.
      return gate.time_limit(gate.wait() - 1);
    case Event::Replaced:
      return gate.page_replaced();
  }
  return Step::Nothing;
}

TEST(CloseGate, Sequences) {
  struct Case {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"a page that follows no close requests closes at once",
       {{Event::RequestNoListener, Step::Close}}},
      {"the page is asked, then closes itself",
       {{Event::Request, Step::AskPage}, {Event::PageCloses, Step::Close}}},
      {"a second request during the wait closes at once",
       {{Event::Request, Step::AskPage}, {Event::Request, Step::Close}}},
      {"the second request closes even when the page stopped listening",
       {{Event::Request, Step::AskPage}, {Event::RequestNoListener, Step::Close}}},
      {"a page that does not answer is closed by the time limit",
       {{Event::Request, Step::AskPage}, {Event::TimeLimit, Step::Close}}},
      {"the time limit of a wait that already ended changes nothing",
       {{Event::Request, Step::AskPage},
        {Event::PageCloses, Step::Close},
        {Event::TimeLimit, Step::Nothing}}},
      {"an earlier wait's time limit does not cut the next wait short",
       {{Event::Request, Step::AskPage},
        {Event::Replaced, Step::Close},
        {Event::Request, Step::AskPage},
        {Event::StaleTimeLimit, Step::Nothing},
        {Event::PageCloses, Step::Close}}},
      {"a new document during the wait cannot answer: close",
       {{Event::Request, Step::AskPage}, {Event::Replaced, Step::Close}}},
      {"reloads while no close is asked change nothing",
       {{Event::Replaced, Step::Nothing}, {Event::Request, Step::AskPage}}},
      {"the close button closes without a request", {{Event::PageCloses, Step::Close}}},
  };
  for (const auto& c : cases) {
    CloseGate gate;
    for (size_t i = 0; i < c.events.size(); ++i) {
      const Step expected = c.events[i].expected;
      EXPECT_EQ(apply(gate, c.events[i].kind), expected) << c.name << ", event " << i;
      // Nothing leaves the waiting flag as it was, so the flag is checked only after steps that
      // change it.
      if (expected != Step::Nothing) {
        EXPECT_EQ(gate.waiting(), expected == Step::AskPage) << c.name << ", event " << i;
      }
    }
  }
}

TEST(CloseGate, EveryWaitHasItsOwnNumber) {
  CloseGate gate;
  EXPECT_EQ(gate.requested(true), Step::AskPage);
  const uint64_t first = gate.wait();
  EXPECT_TRUE(gate.waiting());
  EXPECT_EQ(gate.page_closes(), Step::Close);
  EXPECT_FALSE(gate.waiting());
  EXPECT_EQ(gate.requested(true), Step::AskPage);
  // Each AskPage increments the number, so the second wait is first + 1, and the first wait's
  // limit arriving late leaves the window open.
  EXPECT_NE(gate.wait(), first);
  EXPECT_EQ(gate.time_limit(first), Step::Nothing);
  EXPECT_TRUE(gate.waiting());
}

}  // namespace
