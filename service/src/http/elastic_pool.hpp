#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro::service::http {

// The server's task queue. The library gives each open connection one task for as long as the
// connection stays open, so a fixed pool smaller than the number of clients leaves the rest
// waiting for a thread. This pool starts `min_threads` workers and adds one whenever a task
// arrives with none idle, up to `max_threads`; past that, tasks wait their turn.
class ElasticPool final : public httplib::TaskQueue {
 public:
  ElasticPool(size_t min_threads, size_t max_threads);
  ~ElasticPool() override;

  void enqueue(std::function<void()> task) override;
  void shutdown() override;

  size_t threads() const;

 private:
  void work();
  void add_worker();  // with m_mutex held

  const size_t m_max;
  mutable std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_workers;
  size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace tessaro::service::http
