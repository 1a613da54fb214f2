#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::app {

struct TraceStep {
  std::string name;
  double ms;  // since the process started
};

// The page's start-up timeline {now, marks: {name: ms}} in its own clock (performance.now()),
// moved onto the process clock: `host_now_ms` is the process time at which the page's `now` was
// received. Steps that carry no time (zero, negative or not a number: a stage the page never
// reached) are left out; the rest come in order of time.
std::vector<TraceStep> page_steps(const nlohmann::json& timeline, double host_now_ms);

// One line of the start-up trace on standard error ("tessaro: <step> at <ms> ms since start").
void print_trace_step(std::string_view step, double ms);

}  // namespace tessaro::app
