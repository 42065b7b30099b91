#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/Threads.h"

namespace {

bool SubsetOf(const cpu_set_t& part, const cpu_set_t& whole) {
  cpu_set_t both;
  CPU_AND(&both, &part, &whole);
  return CPU_EQUAL(&both, &part);
}

// A helper thread begins away from its maker's processor (which the system
// would otherwise have it wait on), then may run on all of its maker's
// processors again; a maker kept to one processor changes nothing, and the
// maker's own processors never change.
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

    std::mutex held;
    platform::ThreadPlacement placement;
    cpu_set_t before, after;
    CPU_ZERO(&before);
    CPU_ZERO(&after);
    std::unique_lock<std::mutex> lock(held);
    std::thread helper([&] {
      std::lock_guard<std::mutex> wait(held);  // placed by now
      ::sched_getaffinity(0, sizeof before, &before);
      platform::RunAnywhere(placement);
      ::sched_getaffinity(0, sizeof after, &after);
    });
    placement = platform::StartAwayFromCaller(helper);
    lock.unlock();
    helper.join();

    EXPECT_TRUE(SubsetOf(before, callers)) << processors;
    EXPECT_EQ(CPU_COUNT(&before), processors == 1 ? 1 : static_cast<int>(processors) - 1) << processors;
    EXPECT_EQ(placement.moved, processors > 1) << processors;
    EXPECT_TRUE(CPU_EQUAL(&after, &callers)) << processors;
    cpu_set_t mine;
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    EXPECT_TRUE(CPU_EQUAL(&mine, &callers)) << processors;
  }
  ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
  if (cpus.size() < 2) GTEST_SKIP() << "one processor: only the case that changes nothing ran";
}

}  // namespace
