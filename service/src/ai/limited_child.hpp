#pragma once

// Runs a piece of work in a forked child process under a time and memory limit, and returns
// what it wrote. For parsers of untrusted files: whatever the file does to the parser, the
// process that asked (a server, or the desktop program's window) lives on.
//
// The child is forked without exec, so `work` must not touch anything another thread may have
// held locked at the fork (the store, the log, the HTTP clients): only its own input, memory
// and the output descriptor.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace tessaro::service::ai {

struct ChildLimits {
  std::chrono::milliseconds time{20000};  // wall clock; CPU time is held to the same
  // Memory the child may add to the parent's (it may also reuse what the parent's allocator
  // holds free).
  size_t memory_bytes = 512 * 1024 * 1024;
  size_t max_output_bytes = 4 * 1024 * 1024;
};

struct ChildOutcome {
  enum class End {
    exited,           // `exit_code` holds what `work` returned
    killed,           // a signal ended it: a crash, an abort after memory ran out, the CPU limit
    over_time,        // still running at the time limit, so it was killed
    over_output,      // wrote more than max_output_bytes, so it was killed
    failed_to_start,  // no pipe or no fork
  } end = End::failed_to_start;
  int exit_code = -1;
  std::string output;
};

// `work` runs in the child with the write end of a pipe; its return value is the exit code.
ChildOutcome run_limited_child(const ChildLimits& limits, const std::function<int(int out)>& work);

// Writes all of `bytes` to `fd`, retrying short writes; false on failure. Safe in the child.
bool write_all(int fd, const void* bytes, size_t size);

}  // namespace tessaro::service::ai
