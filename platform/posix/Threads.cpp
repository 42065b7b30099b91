#include "platform/Threads.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void StartAwayFromCaller(std::thread& thread) {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  const int here = ::sched_getcpu();
  if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &allowed)) return;
  CPU_CLR(here, &allowed);
  // Moves the thread at once if it waits on this processor; no harm if it
  // runs already, or has ended.
  ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

void RunAnywhere(std::thread& thread) {
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  ::pthread_setaffinity_np(thread.native_handle(), sizeof allowed, &allowed);
}

}  // namespace platform
