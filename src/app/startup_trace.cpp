/*
 * Moves the page's start-up marks onto the process clock and prints trace lines. page_steps adds
 * one offset, host time minus the page's now, to every positive numeric mark and sorts the steps
 * by time. Anything not shaped as a timeline yields an empty list.
 */
#include "startup_trace.hpp"

#include <algorithm>
#include <cstdio>

namespace tessaro::app {

std::vector<TraceStep> page_steps(const nlohmann::json& timeline, double host_now_ms) {
  std::vector<TraceStep> steps;
  if (!timeline.is_object()) return steps;
  const auto now = timeline.find("now");
  const auto marks = timeline.find("marks");
  if (now == timeline.end() || !now->is_number() || marks == timeline.end() || !marks->is_object())
    return steps;
  // The message took a fraction of a millisecond to arrive, which is left in.
  const double offset = host_now_ms - now->get<double>();
  for (const auto& [name, value] : marks->items()) {
    if (!value.is_number() || value.get<double>() <= 0) continue;
    steps.push_back({name, value.get<double>() + offset});
  }
  // The sort is stable, so marks with equal times keep their JSON iteration order.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const TraceStep& a, const TraceStep& b) { return a.ms < b.ms; });
  return steps;
}

void print_trace_step(std::string_view step, double ms) {
  std::fprintf(stderr, "tessaro: %.*s at %.1f ms since start\n", static_cast<int>(step.size()),
               step.data(), ms);
}

}  // namespace tessaro::app
