#include "tessaro/service/elastic_pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaro::service {

// Shared with the workers, so abandoned ones can end after the pool itself is gone.
struct ElasticPool::Core : std::enable_shared_from_this<Core> {
  size_t max = 1;
  mutable std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> tasks;
  std::vector<std::thread> workers;
  size_t alive = 0;
  size_t idle = 0;
  bool stopping = false;

  // With `mutex` held.
  void add_worker() {
    ++alive;
    ++idle;
    workers.emplace_back([core = shared_from_this()] { core->work(); });
  }

  void work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        ready.wait(lock, [this] { return stopping || !tasks.empty(); });
        if (tasks.empty()) {
          --idle;
          --alive;
          return;
        }
        task = std::move(tasks.front());
        tasks.pop_front();
        --idle;
      }
      task();
      task = nullptr;  // what the task held goes before the worker counts as idle again
      std::lock_guard lock(mutex);
      ++idle;
    }
  }
};

ElasticPool::ElasticPool(size_t min_threads, size_t max_threads)
    : m_core(std::make_shared<Core>()) {
  m_core->max = std::max<size_t>({1, min_threads, max_threads});
  std::lock_guard lock(m_core->mutex);
  for (size_t i = 0; i < std::max<size_t>(1, min_threads); ++i) m_core->add_worker();
}

ElasticPool::~ElasticPool() {
  finish();
}

bool ElasticPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(m_core->mutex);
    if (m_core->stopping) return false;
    m_core->tasks.push_back(std::move(task));
    // Idle workers that have not yet taken a queued task are already spoken for.
    if (m_core->idle < m_core->tasks.size() && m_core->alive < m_core->max) m_core->add_worker();
  }
  m_core->ready.notify_one();
  return true;
}

void ElasticPool::finish() {
  std::vector<std::thread> workers;
  {
    // enqueue() adds no workers once `stopping` is set, so the list taken here is final.
    std::lock_guard lock(m_core->mutex);
    m_core->stopping = true;
    workers.swap(m_core->workers);
  }
  m_core->ready.notify_all();
  for (auto& worker : workers) {
    if (worker.joinable()) worker.join();
  }
}

void ElasticPool::abandon() {
  std::deque<std::function<void()>> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(m_core->mutex);
    m_core->stopping = true;
    dropped.swap(m_core->tasks);
    workers.swap(m_core->workers);
  }
  m_core->ready.notify_all();
  for (auto& worker : workers) worker.detach();
  // `dropped` is destroyed here, outside the lock: what the tasks held may take its time to go.
}

size_t ElasticPool::threads() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->alive;
}

size_t ElasticPool::queued() const {
  std::lock_guard lock(m_core->mutex);
  return m_core->tasks.size();
}

}  // namespace tessaro::service
