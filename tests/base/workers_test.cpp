// Worker threads.
#include "base/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace yz {
namespace {

TEST(WorkerTest, RunsOnAnotherThreadAndSurvivesAThrowingTask) {
  std::atomic<bool> done = false;
  std::thread::id worker;
  // The throwing task is started first, so the later task finishing shows a throw leaves other
  // work running.
  ASSERT_TRUE(StartWorker([&] { throw 1; }));
  ASSERT_TRUE(StartWorker([&] {
    worker = std::this_thread::get_id();
    done = true;
  }));
  // Polls at most 500 times at 10 ms each, about five seconds, before giving up.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(done);
  EXPECT_NE(worker, std::this_thread::get_id());
}

}  // namespace
}  // namespace yz
