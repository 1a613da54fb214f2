/*
 * Checks the worker's order and its ending. Jobs must run in the order they were posted, on a
 * thread other than the caller's. Destroying the worker must let the running job finish while the
 * queued job never runs.
 */
#include "background_worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace {

TEST(BackgroundWorker, RunsJobsInOrderOffTheCallingThread) {
  tessaro::BackgroundWorker worker;
  std::vector<int> order;
  std::promise<std::thread::id> ran_on;
  for (int i = 0; i < 5; ++i) worker.post([&order, i] { order.push_back(i); });
  worker.post([&ran_on] { ran_on.set_value(std::this_thread::get_id()); });
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(BackgroundWorker, EndingFinishesTheJobInHandAndDropsTheRest) {
  std::atomic<int> finished = 0;
  std::promise<void> started;
  std::promise<void> release;
  auto waiting_job_dropped = std::make_shared<int>(0);
  std::thread releaser;
  {
    tessaro::BackgroundWorker worker;
    worker.post([&] {
      started.set_value();
      release.get_future().wait();
      ++finished;
    });
    // keep shares ownership of waiting_job_dropped, so its use_count afterwards shows whether this
    // dropped job's captures were destroyed.
    worker.post([&finished, keep = waiting_job_dropped] { ++finished; });
    started.get_future().wait();
    // Let the job go only once the worker is being ended.
    releaser = std::thread([&release] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release.set_value();
    });
  }
  releaser.join();
  EXPECT_EQ(finished.load(), 1);
  EXPECT_EQ(waiting_job_dropped.use_count(), 1);  // the waiting job and its captures are gone
}

}  // namespace
