#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Threads.h"

namespace {

cpu_set_t AffinityOf(std::thread& thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::pthread_getaffinity_np(thread.native_handle(), sizeof set, &set), 0);
  return set;
}

bool SubsetOf(const cpu_set_t& part, const cpu_set_t& whole) {
  cpu_set_t both;
  CPU_AND(&both, &part, &whole);
  return CPU_EQUAL(&both, &part);
}

// A helper thread begins away from its maker's processor (which the system
// would otherwise have it wait on), then may run on all of its maker's
// processors again; a maker kept to one processor changes nothing.
TEST(Threads, StartedAwayFromTheCallerThenAnywhere) {
  cpu_set_t original;
  ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &original)) cpus.push_back(c);

  for (std::size_t processors : {std::size_t{1}, std::size_t{2}, cpus.size()}) {
    if (processors > cpus.size()) continue;
    cpu_set_t callers;
    CPU_ZERO(&callers);
    for (std::size_t i = 0; i < processors; ++i) CPU_SET(cpus[i], &callers);
    ASSERT_EQ(::sched_setaffinity(0, sizeof callers, &callers), 0);

    std::atomic<bool> go{false};
    std::thread helper([&go] {
      while (!go.load()) std::this_thread::yield();
    });
    platform::StartAwayFromCaller(helper);
    const cpu_set_t away = AffinityOf(helper);
    EXPECT_TRUE(SubsetOf(away, callers)) << processors;
    EXPECT_EQ(CPU_COUNT(&away), processors == 1 ? 1 : static_cast<int>(processors) - 1) << processors;
    platform::RunAnywhere(helper);
    const cpu_set_t anywhere = AffinityOf(helper);
    EXPECT_TRUE(CPU_EQUAL(&anywhere, &callers)) << processors;
    go = true;
    helper.join();
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
  if (cpus.size() < 2) GTEST_SKIP() << "one processor: only the case that changes nothing ran";
}

// Either call on a thread that has already ended, not yet joined, does no harm.
TEST(Threads, AThreadThatHasEndedIsLeftAlone) {
  std::atomic<bool> done{false};
  std::thread helper([&done] { done = true; });
  while (!done.load()) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  platform::StartAwayFromCaller(helper);
  platform::RunAnywhere(helper);
  helper.join();
}

}  // namespace
