// What the program does with the file it is writing when it is told to stop.
#pragma once

namespace platform {

// Makes SIGINT (Ctrl-C), SIGTERM and SIGHUP end the program at once, at any
// step of a run and whichever thread takes them, and clean up the destination
// that the real file system holds for the run at that moment:
// - before anything of it has changed (while it is opened, which may wait
//   for a pipe's reader, locked or checked) it stays exactly as it was;
// - once the run has emptied or made it, it is emptied (so that no other
//   name of it, a hard link, keeps partial text) and deleted while its name
//   still is the regular file the run holds (never a device, a pipe or a
//   file that took its place).
// The program then ends as the signal would have: its parent sees the signal,
// a shell reports 128 + its number. A signal that is ignored when this is
// called stays ignored (a job started with nohup, or in the background by a
// shell without job control). SIGKILL cannot be caught: a run killed with it
// leaves its partial file. Called once at start, before anything is created.
void DeleteHeldFileOnStopSignals();

}  // namespace platform
