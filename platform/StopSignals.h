// What the program does with the file it is writing when it is told to stop.
#pragma once

namespace platform {

// Makes SIGINT (Ctrl-C), SIGTERM and SIGHUP delete the destination file that
// the real file system holds for a run at that moment (only while its name
// still is the regular file that run created, as after a failure: never a
// device, a pipe or a file that took its place), then end the program as the
// signal would have: its parent sees the signal, a shell reports 128 + its
// number. A signal that is ignored when this is called stays ignored (a job
// started with nohup, or in the background by a shell without job control).
// SIGKILL cannot be caught: a run killed with it leaves its partial file.
// Called once at start, before anything is created.
void DeleteHeldFileOnStopSignals();

}  // namespace platform
