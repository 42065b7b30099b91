// Orvello: converts a markup file into plain text, from the command line or
// from a small window.
//
// This executable links the converter core only. Qt, the windows and the real
// message boxes live in the window module, loaded only when a window or a box
// on a display is needed, so a batch of conversions never pays Qt's start-up.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "converter/core/INIFile.h"
#include "converter/program/faces.h"
#include "converter/program/program.h"
#include "platform/BoxText.h"
#include "platform/FileSystem.h"
#include "platform/Program.h"
#include "platform/StandardError.h"
#include "platform/StopSignals.h"

namespace {

std::string OwnPath(char** argv) {
  std::string path = platform::ProgramPath();
  if (path.empty() && argv[0] != nullptr) path = argv[0];
  return path;
}

// Standard error is the one place left when even the boxes cannot be shown.
void Complain(const std::string& text) { platform::WriteStandardError("Orvello: " + text + "\n"); }

// The last-resort report of an error that left the main routine.
int Report(orvello::ProgramFaces& faces, const std::string& text) {
  try {
    faces.ShowApplicationError(text);
  } catch (const orvello::FaceUnavailable& e) {
    Complain(e.what());
    platform::WriteStandardError(text + "\n");
  }
  return 1;
}

// Ends the process with `code`. Without the window module nothing is left to
// clean up that the system does not clean up itself: the files are closed,
// standard error is flushed, and running the destructors of the tables and
// the C++ library would only add to the start-up cost that a batch of small
// pages pays once per page. With the module loaded, Qt gets its normal exit.
int Finish(const orvello::ProgramFaces& faces, int code) {
  if (faces.ModuleLoaded()) return code;
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

int Run(int argc, char** argv, const std::string& programPath, orvello::ProgramFaces& faces,
        Tables& tables, platform::FileSystem& fs) {
  try {
    return orvello::OrvelloMain(argc, argv, programPath, faces, tables, fs);
  } catch (const orvello::FaceUnavailable& e) {
    Complain(e.what());
    return 1;
  } catch (const std::exception& e) {
    return Report(faces, orvello::ApplicationErrorReport(e, programPath));
  } catch (...) {
    return Report(faces, orvello::ApplicationErrorText("(unknown)", orvello::ModuleName(programPath),
                                                       "an unknown place", platform::kUnknownErrorMessage));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C, SIGTERM and SIGHUP leave no half-written destination behind.
  platform::DeleteHeldFileOnStopSignals();
  const std::string programPath = OwnPath(argv);
  orvello::ProgramFaces faces(programPath);
  // The one file system of the run, handed down to every file operation.
  platform::FileSystem& fs = platform::RealFileSystem();
  // The configuration's tables, filled once and kept until the program ends.
  Tables tables;
  return Finish(faces, Run(argc, argv, programPath, faces, tables, fs));
}
