// The window module. Everything Qt does for Orvello happens in here; the
// executable only calls the functions of converter/program/module.h.
//
// The module links its own copy of the converter core and the platform code,
// with hidden visibility and the static libraries' symbols kept local; the
// executable exports nothing, so each side binds to its own copy.
#include "converter/program/module.h"

#include <QApplication>
#include <QCoreApplication>

#include <exception>
#include <string>

#include "converter/qt/windowroad.h"
#include "platform/FileSystem.h"
#include "platform/StandardError.h"
#include "platform/qt/QtBoxes.h"
#include "platform/StopSignals.h"

#define ORVELLO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A box needs an application object. The command-line road has none, so one
// lives for the box's lifetime.
template <typename Show>
void WithApplication(Show show) {
  if (QCoreApplication::instance() != nullptr) {
    show();
    return;
  }
  int argc = 1;
  char name[] = "Orvello";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  show();
}

// The executable links its own C++ runtime, so no exception may unwind out
// of an entry point: each one catches everything here and says what it
// could not do on standard error, the one place left.
void ReportFailure(const char* what, const std::string& text) {
  std::string why = "unknown error";
  try {
    throw;
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
  }
  std::string report = "Orvello: ";
  report += what;
  report += ": ";
  report += why;
  report += '\n';
  if (!text.empty()) report += text + '\n';
  platform::WriteStandardError(report);
}

}  // namespace

ORVELLO_EXPORT int OrvelloModuleAbi(void) { return ORVELLO_MODULE_ABI; }

ORVELLO_EXPORT int OrvelloRunWindowRoad(int* argc, char** argv) {
  // The window's conversions run on this module's copy of the file system,
  // so the stop signals must clean up through this copy. The toolkit's
  // threads take stop signals too; the file system hands each one to the
  // thread that converts (see platform/posix/PosixFileSystem.cpp).
  platform::DeleteHeldFileOnStopSignals();
  try {
    // The window road's main routine: the one file system of the run.
    return RunWindowRoad(*argc, argv, platform::RealFileSystem());
  } catch (...) {
    // An error that leaves the main routine ends the program with 1.
    try {
      ReportFailure("the window road failed", std::string());
    } catch (...) {
    }
    return 1;
  }
}

ORVELLO_EXPORT void OrvelloShowMessage(const char* text, std::size_t textSize, const char* caption,
                                       std::size_t captionSize) {
  try {
    const std::string t(text, textSize);
    const std::string c(caption, captionSize);
    try {
      WithApplication([&] { platform::QtShowMessage(t, c); });
    } catch (...) {
      ReportFailure("cannot show the message box", t);  // the message is not lost
    }
  } catch (...) {
  }
}

ORVELLO_EXPORT void OrvelloShowApplicationError(const char* text, std::size_t textSize) {
  try {
    const std::string t(text, textSize);
    try {
      WithApplication([&] { platform::QtShowApplicationError(t); });
    } catch (...) {
      ReportFailure("cannot show the error report", t);
    }
  } catch (...) {
  }
}
