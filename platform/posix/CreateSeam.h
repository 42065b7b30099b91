// A seam into the POSIX file system's Create, for tests that stop a run at a
// chosen step of it. The program never sets it.
#pragma once

namespace platform {

enum class CreateStep {
  kBeforeEmptying,  // an existing file is open, locked and recorded, still whole
  kAfterEmptying,   // ...and has just been emptied
};

// Calls `hook` in the creating thread at each step of creating a destination
// that already exists (a regular file); nullptr calls nothing.
void SetCreateHook(void (*hook)(CreateStep));

}  // namespace platform
