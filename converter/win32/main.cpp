// Orvello.exe: converts a markup file into plain text, from the command line
// or from a small window. The Windows main routine: the command line split by
// the program's own rule, boxes through MessageBoxA, native windows.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "converter/program/program.h"
#include "converter/win32/Win32Faces.h"
#include "platform/BoxText.h"
#include "platform/Program.h"
#include "platform/StandardError.h"
#include "platform/win32/CommandLine.h"
#include "platform/win32/Win32FileSystem.h"

namespace {

int Run(const std::string& programPath, orvello::Win32Faces& faces, Tables& tables,
        platform::FileSystem& fs) {
  // OrvelloMain takes the words as a C main does: the program, then the
  // arguments.
  std::vector<std::string> words = platform::SplitArguments(::GetCommandLineA());
  words.insert(words.begin(), programPath);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  try {
    return orvello::OrvelloMain(argc, argv.data(), programPath, faces, tables, fs);
  } catch (const orvello::FaceUnavailable& e) {
    // No desktop for the window: say so where a script can read it.
    platform::WriteStandardError(std::string("Orvello: ") + e.what() + "\n");
  } catch (const std::exception& e) {
    faces.ShowApplicationError(orvello::ApplicationErrorReport(e, programPath));
  } catch (...) {
    faces.ShowApplicationError(orvello::ApplicationErrorText(
        "(unknown)", orvello::ModuleName(programPath), "an unknown place", platform::kUnknownErrorMessage));
  }
  return 1;
}

}  // namespace

int main() {
  // No "insert a disk" or "critical error" boxes from the system for a
  // removable drive or a device named as a file: the request reports it.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  const std::string programPath = platform::ProgramPath();
  platform::Win32FileSystem fs;
  orvello::Win32Faces faces(programPath, fs);
  // The configuration's tables, filled once and kept until the program ends.
  Tables tables;
  const int code = Run(programPath, faces, tables, fs);
  // The tables are not freed entry by entry: the system takes back the
  // process's memory at once, and a batch of small pages runs one process per
  // page. Files are closed; standard error is written unbuffered.
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(code));
}
