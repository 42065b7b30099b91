// The window module. Everything Qt does for Orvello happens in here; the
// executable only calls the functions of converter/module.h.
//
// The module carries its own copy of the converter core (the tables Tags and
// Symbols among it). It is linked with hidden visibility and with the static
// libraries' symbols kept local, and the executable exports nothing, so each
// side binds to its own copy; the window road loads and uses the tables
// entirely in here.
#include "converter/module.h"

#include <QApplication>
#include <QCoreApplication>

#include <string>

#include "converter/windowroad.h"
#include "platform/QtBoxes.h"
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

}  // namespace

ORVELLO_EXPORT int OrvelloModuleAbi(void) { return ORVELLO_MODULE_ABI; }

ORVELLO_EXPORT int OrvelloRunWindowRoad(int* argc, char** argv) {
  // The window's conversions run on this module's copy of the file system,
  // so the stop signals must clean up through this copy.
  platform::DeleteHeldFileOnStopSignals();
  return RunWindowRoad(*argc, argv);
}

ORVELLO_EXPORT void OrvelloShowMessage(const char* text, std::size_t textSize, const char* caption,
                                       std::size_t captionSize) {
  const std::string t(text, textSize);
  const std::string c(caption, captionSize);
  WithApplication([&] { platform::QtShowMessage(t, c); });
}

ORVELLO_EXPORT void OrvelloShowApplicationError(const char* text, std::size_t textSize) {
  const std::string t(text, textSize);
  WithApplication([&] { platform::QtShowApplicationError(t); });
}
