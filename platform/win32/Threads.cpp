#include "platform/Threads.h"

namespace platform {

// Windows gives each new thread an ideal processor of its own in turn and
// starts it on an idle one: nothing to ask for.
ThreadPlacement StartAwayFromCaller(std::thread&) { return {}; }
void RunAnywhere(const ThreadPlacement&) {}

}  // namespace platform
