#pragma once

// Bounds the vendor calls that run at once, in all and per user, and runs each on a thread of
// the gate's own. Whoever asked waits for the call, so a front-end that serves requests on a
// fixed set of workers must keep more of them than `total`: the rest stay free for every other
// request however slow the vendors are.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessaro::service::ai {

struct VendorCallLimits {
  size_t total = 16;
  size_t per_user = 4;
};

class VendorGate {
 public:
  enum class Refusal { user_busy, service_busy };

  explicit VendorGate(VendorCallLimits limits);
  ~VendorGate();  // waits for calls still running
  VendorGate(const VendorGate&) = delete;
  VendorGate& operator=(const VendorGate&) = delete;

  // Runs `call` on one of the gate's threads and waits for it (an exception it throws is thrown
  // here). Refuses at once, without running it, when the user or the service already has as
  // many calls running as the limits allow.
  std::optional<Refusal> run(int64_t user, const std::function<void()>& call);

  const VendorCallLimits& limits() const { return m_limits; }

 private:
  void work();

  VendorCallLimits m_limits;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::map<int64_t, size_t> m_running_by_user;
  size_t m_running = 0;
  size_t m_idle = 0;
  bool m_stopping = false;
  std::vector<std::thread> m_threads;
};

// The refusal as the user reads it.
std::string describe(VendorGate::Refusal refusal, const VendorCallLimits& limits);

}  // namespace tessaro::service::ai
