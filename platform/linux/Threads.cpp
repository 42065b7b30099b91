#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>

#include <cstring>

namespace platform {

static_assert(sizeof(cpu_set_t) <= sizeof(ThreadPlacement::processors));

ThreadPlacement StartAwayFromCaller(std::thread& thread) {
  ThreadPlacement placement;
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return placement;
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed)) return placement;
  std::memcpy(placement.processors.data(), &allowed, sizeof allowed);
  CPU_CLR(here, &allowed);
  // Moves the thread at once if it waits on this processor.
  placement.moved = ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed) == 0;
  return placement;
}

void RunAnywhere(const ThreadPlacement& placement) {
  if (!placement.moved) return;
  cpu_set_t allowed;
  std::memcpy(&allowed, placement.processors.data(), sizeof allowed);
  ::sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace platform
