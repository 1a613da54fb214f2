#include "ai/vendor_gate.hpp"

#include <exception>
#include <future>
#include <memory>

namespace tessaro::service::ai {

VendorGate::VendorGate(VendorCallLimits limits) : m_limits(limits) {
  if (m_limits.total == 0) m_limits.total = 1;
  if (m_limits.per_user == 0) m_limits.per_user = 1;
}

VendorGate::~VendorGate() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

std::optional<VendorGate::Refusal> VendorGate::run(int64_t user,
                                                   const std::function<void()>& call) {
  // Shared with the task: the caller may return (and leave) the moment the value is set.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard lock(m_mutex);
    size_t& mine = m_running_by_user[user];
    if (mine >= m_limits.per_user) return Refusal::user_busy;
    if (m_running >= m_limits.total) {
      if (mine == 0) m_running_by_user.erase(user);
      return Refusal::service_busy;
    }
    ++mine;
    ++m_running;
    m_tasks.push_back([this, user, &call, done] {
      std::exception_ptr failure;
      try {
        call();
      } catch (...) {
        failure = std::current_exception();
      }
      {
        // The slot is free before the caller wakes, so its next call finds it free.
        std::lock_guard lock(m_mutex);
        --m_running;
        if (--m_running_by_user[user] == 0) m_running_by_user.erase(user);
      }
      if (failure) {
        done->set_exception(failure);
      } else {
        done->set_value();
      }
    });
    // Threads are started as calls need them and then kept: never more than `total`, since no
    // more calls than that are let in.
    if (m_tasks.size() > m_idle && m_threads.size() < m_limits.total) {
      m_threads.emplace_back([this] { work(); });
    }
  }
  m_wake.notify_one();
  finished.get();
  return std::nullopt;
}

void VendorGate::work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
    --m_idle;
    if (m_tasks.empty()) return;  // stopping
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}

std::string describe(VendorGate::Refusal refusal, const VendorCallLimits& limits) {
  if (refusal == VendorGate::Refusal::user_busy) {
    return "您同时进行的模型请求已达上限（" + std::to_string(limits.per_user) +
           " 个），请等当前的回答完成后再试";
  }
  return "服务当前繁忙，同时进行的模型请求已达上限，请稍后重试";
}

}  // namespace tessaro::service::ai
