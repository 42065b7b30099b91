// Where a helper thread runs.
#pragma once

#include <array>
#include <cstdint>
#include <thread>

namespace platform {

// The processors a thread may run on, as StartAwayFromCaller found them for
// its caller; opaque outside the platform layer.
struct ThreadPlacement {
  bool moved = false;
  std::array<std::uint64_t, 16> processors{};
};

// Asks that `thread`, just started by the caller, begin on another processor
// than the one the caller runs on. Linux queues a new thread on its maker's
// processor; while the maker keeps working, the new thread may wait there
// for milliseconds, until the system next balances its processors, although
// others stand idle. Does nothing where the caller may use one processor
// only, or where the system places a new thread on an idle processor by
// itself (Windows). The thread must not be able to end before this returns
// (the caller holds a lock that the thread takes first, say): the system
// names a thread that has ended as it names the caller.
ThreadPlacement StartAwayFromCaller(std::thread& thread);

// Called by the thread so placed, once it runs: it may run on every
// processor that its maker could use, and the system places it from then on
// as it places any thread.
void RunAnywhere(const ThreadPlacement& placement);

}  // namespace platform
