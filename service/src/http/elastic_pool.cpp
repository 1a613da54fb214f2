#include "http/elastic_pool.hpp"

#include <algorithm>

namespace tessaro::service::http {

ElasticPool::ElasticPool(size_t min_threads, size_t max_threads)
    : m_max(std::max<size_t>({1, min_threads, max_threads})) {
  std::lock_guard lock(m_mutex);
  for (size_t i = 0; i < std::max<size_t>(1, min_threads); ++i) add_worker();
}

ElasticPool::~ElasticPool() {
  shutdown();
}

void ElasticPool::add_worker() {
  ++m_idle;
  m_workers.emplace_back([this] { work(); });
}

void ElasticPool::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_tasks.push_back(std::move(task));
    // Idle workers that have not yet taken a queued task are already spoken for.
    if (m_idle < m_tasks.size() && m_workers.size() < m_max) add_worker();
  }
  m_ready.notify_one();
}

void ElasticPool::shutdown() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_ready.notify_all();
  {
    // enqueue() no longer adds workers once m_stopping is set, so the list is final.
    std::lock_guard lock(m_mutex);
    workers.swap(m_workers);
  }
  for (auto& worker : workers) {
    if (worker.joinable()) worker.join();
  }
}

size_t ElasticPool::threads() const {
  std::lock_guard lock(m_mutex);
  return m_workers.size();
}

void ElasticPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      // Queued tasks still run on shutdown: each holds an accepted socket to answer and close.
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
      --m_idle;
    }
    task();
    std::lock_guard lock(m_mutex);
    ++m_idle;
  }
}

}  // namespace tessaro::service::http
