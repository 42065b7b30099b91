// Where a helper thread runs.
#pragma once

#include <thread>

namespace platform {

// Asks that `thread`, just started by the caller, begin on another processor
// than the one the caller runs on. Linux queues a new thread on its maker's
// processor; while the maker keeps working, the new thread may wait there
// for milliseconds, until the system next balances its processors, although
// others stand idle. Does nothing where the caller may use one processor
// only, or where the system places a new thread on an idle processor by
// itself (Windows). A thread that has already ended is left alone.
void StartAwayFromCaller(std::thread& thread);

// Lets `thread` run on every processor that the caller may use again: the
// caller calls it once the thread has been seen at work, so that from then
// on the system places it as it places any thread.
void RunAnywhere(std::thread& thread);

}  // namespace platform
