#pragma once

// Worker threads for a front-end's calls. Starts `min_threads` workers and adds one whenever a
// task arrives with none idle, up to `max_threads`; past that, tasks wait their turn in order.
// Both front-ends run the service's calls on one: the standalone server (where the HTTP library
// gives each open connection one task for as long as it stays open) and the desktop program's.

#include <cstddef>
#include <functional>
#include <memory>

namespace tessaro::service {

class ElasticPool {
 public:
  ElasticPool(size_t min_threads, size_t max_threads);
  ~ElasticPool();  // finish(), unless abandon() came first
  ElasticPool(const ElasticPool&) = delete;
  ElasticPool& operator=(const ElasticPool&) = delete;

  // False, and the task is dropped unrun, once the pool has stopped.
  bool enqueue(std::function<void()> task);

  // Stops taking tasks, runs those already queued and waits for every worker.
  void finish();
  // Stops taking tasks and drops the queued ones unrun; the workers end after the task in hand,
  // without anyone waiting for them (a call may be stuck on a vendor for minutes).
  void abandon();

  size_t threads() const;  // started and not yet ended
  size_t queued() const;   // waiting for a worker

 private:
  struct Core;
  std::shared_ptr<Core> m_core;
};

}  // namespace tessaro::service
