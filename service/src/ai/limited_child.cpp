#include "ai/limited_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tessaro::service::ai {
namespace {

// Two figures of /proc/self/statm, in bytes: the whole address space (field 0) and the
// writable private memory with the stack (field 5); 0 when unknown. Uses only calls that are
// safe between fork and exit.
struct MemoryInUse {
  size_t address_space = 0;
  size_t data = 0;
};

MemoryInUse memory_in_use() {
  MemoryInUse in_use;
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return in_use;
  char text[128] = {0};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  size_t fields[6] = {0};
  size_t field = 0;
  for (ssize_t i = 0; i < got && field < 6; ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      fields[field] = fields[field] * 10 + static_cast<size_t>(text[i] - '0');
    } else {
      ++field;
    }
  }
  if (field < 6) return in_use;  // not all six figures were read
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  in_use.address_space = fields[0] * page;
  in_use.data = fields[5] * page;
  return in_use;
}

void limit_self(const ChildLimits& limits) {
  // The signal mask and handlers are the parent's (a crash reporter's, say); the child wants
  // the defaults, so that the CPU limit's signal and a crash simply end it.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (const int signal : {SIGXCPU, SIGPIPE, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    sigaction(signal, &standard, nullptr);
  }

  const rlimit no_core{0, 0};  // a hostile file must not leave core files behind
  setrlimit(RLIMIT_CORE, &no_core);
  const auto seconds = static_cast<rlim_t>((limits.time.count() + 999) / 1000);
  const rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  // The child starts with the parent's memory (shared until written), so each limit is what it
  // has plus what it may add. The address space alone would not do: the parent's allocator
  // keeps reserved regions (free arenas of finished threads) that can be made usable without
  // growing it; the data limit counts them once they are.
  const MemoryInUse base = memory_in_use();
  if (base.address_space > 0) {
    const rlimit space{base.address_space + limits.memory_bytes,
                       base.address_space + limits.memory_bytes};
    setrlimit(RLIMIT_AS, &space);
    const rlimit data{base.data + limits.memory_bytes, base.data + limits.memory_bytes};
    setrlimit(RLIMIT_DATA, &data);
  }
}

// The child holds copies of every descriptor of the parent: its connections would stay open
// (their peers never see them close) for as long as the child runs. Keeps the standard three
// and the output, which becomes descriptor 3.
int close_inherited(int out) {
  constexpr int kOut = 3;
  if (out != kOut) {
    if (dup2(out, kOut) < 0) return out;
    close(out);
  }
  if (close_range(kOut + 1, ~0U, 0) != 0) {
    const long most = sysconf(_SC_OPEN_MAX);
    for (long fd = kOut + 1; fd < (most > 0 && most < 65536 ? most : 65536); ++fd) close(fd);
  }
  return kOut;
}

void wait_for(pid_t pid, ChildOutcome& outcome) {
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (outcome.end == ChildOutcome::End::over_time ||
      outcome.end == ChildOutcome::End::over_output) {
    return;
  }
  if (waited != pid) {
    // Reaped elsewhere (SIGCHLD ignored): the output has to speak for itself.
    outcome.end = ChildOutcome::End::exited;
    outcome.exit_code = 0;
  } else if (WIFEXITED(status)) {
    outcome.end = ChildOutcome::End::exited;
    outcome.exit_code = WEXITSTATUS(status);
  } else {
    outcome.end = ChildOutcome::End::killed;
  }
}

}  // namespace

bool write_all(int fd, const void* bytes, size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t wrote = write(fd, at, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    at += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}

ChildOutcome run_limited_child(const ChildLimits& limits, const std::function<int(int out)>& work) {
  ChildOutcome outcome;
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return outcome;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    return outcome;
  }
  if (pid == 0) {
    close(pipe_ends[0]);
    const int out = close_inherited(pipe_ends[1]);
    limit_self(limits);
    int code = 1;
    try {
      code = work(out);
    } catch (...) {
      code = 3;  // out of memory, mostly
    }
    // No exit handlers or static destructors: they belong to the parent.
    _exit(code);
  }
  close(pipe_ends[1]);

  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outcome.end = ChildOutcome::End::over_time;
      break;
    }
    pollfd watch{pipe_ends[0], POLLIN, 0};
    const int ready = poll(&watch, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      outcome.end = ChildOutcome::End::over_time;
      break;
    }
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the child closed its end: it has finished
    if (outcome.output.size() + static_cast<size_t>(got) > limits.max_output_bytes) {
      outcome.end = ChildOutcome::End::over_output;
      break;
    }
    outcome.output.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  if (outcome.end == ChildOutcome::End::over_time ||
      outcome.end == ChildOutcome::End::over_output) {
    kill(pid, SIGKILL);
  }
  wait_for(pid, outcome);
  return outcome;
}

}  // namespace tessaro::service::ai
