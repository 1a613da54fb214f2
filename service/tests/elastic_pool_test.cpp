// The worker pool both front-ends run their calls on: it grows only as far as it may, keeps the
// order of what waits, and stops either by finishing its work or by leaving it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tessaro/service/elastic_pool.hpp"

namespace tessaro::service {
namespace {

using namespace std::chrono_literals;

// Tasks that wait until the test lets them go.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    --m_waiting;
  }
  void open() {
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  bool wait_for_waiting(int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 5s, [&] { return m_waiting >= count; });
  }
  int waiting() {
    std::lock_guard lock(m_mutex);
    return m_waiting;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_waiting = 0;
  bool m_open = false;
};

TEST(ElasticPool, GrowsToItsBoundThenQueuesAndRunsAll) {
  ElasticPool pool(1, 3);
  EXPECT_EQ(pool.threads(), 1u);
  Gate gate;
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) pool.enqueue([&] { gate.wait(); });
  ASSERT_TRUE(gate.wait_for_waiting(3));
  for (int i = 0; i < 4; ++i) {
    pool.enqueue([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(pool.threads(), 3u);
  EXPECT_EQ(pool.queued(), 4u);
  EXPECT_TRUE(order.empty());
  gate.open();
  pool.finish();  // runs what was queued
  // Three workers take the queue in order but finish in any order.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(pool.enqueue([] {}));
}

TEST(ElasticPool, OneWorkerRunsWhatWaitsInTheOrderItCame) {
  ElasticPool pool(1, 1);
  Gate gate;
  std::vector<int> order;  // one worker: no lock needed
  pool.enqueue([&] { gate.wait(); });
  ASSERT_TRUE(gate.wait_for_waiting(1));
  for (int i = 0; i < 4; ++i) pool.enqueue([&, i] { order.push_back(i); });
  EXPECT_EQ(pool.threads(), 1u);
  gate.open();
  pool.finish();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ElasticPool, AnIdleWorkerTakesTheNextTaskInsteadOfANewThread) {
  ElasticPool pool(2, 8);
  for (int i = 0; i < 50; ++i) {
    std::atomic<bool> ran = false;
    pool.enqueue([&] { ran = true; });
    while (!ran) std::this_thread::sleep_for(1ms);
  }
  EXPECT_LE(pool.threads(), 3u);
}

TEST(ElasticPool, AbandonDropsTheQueuedAndWaitsForNone) {
  auto gate = std::make_shared<Gate>();
  auto ran = std::make_shared<std::atomic<int>>(0);
  auto dropped = std::make_shared<std::atomic<int>>(0);
  struct Counted {
    std::shared_ptr<std::atomic<int>> count;
    ~Counted() { ++*count; }
  };
  {
    ElasticPool pool(1, 2);
    for (int i = 0; i < 2; ++i) {
      pool.enqueue([gate, ran] {
        gate->wait();
        ++*ran;
      });
    }
    ASSERT_TRUE(gate->wait_for_waiting(2));
    auto counted = std::make_shared<Counted>();
    counted->count = dropped;
    pool.enqueue([ran, counted] { ++*ran; });
    counted.reset();
    pool.abandon();
    EXPECT_EQ(*dropped, 1) << "the queued task is dropped, and what it held with it";
    EXPECT_FALSE(pool.enqueue([ran] { ++*ran; }));
    // Destroying the pool does not wait for the two stuck tasks either.
  }
  EXPECT_EQ(gate->waiting(), 2);
  gate->open();
  for (int tries = 0; tries < 500 && *ran < 2; ++tries) std::this_thread::sleep_for(2ms);
  EXPECT_EQ(*ran, 2) << "the running tasks finish on their own";
}

}  // namespace
}  // namespace tessaro::service
