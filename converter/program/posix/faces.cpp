/*
 * Puts one choice in front of each face: platform::HasDisplay decides between standard error and
 * the window module. Calls that need the module go through LoadModule, which opens the library,
 * checks its ABI number, looks up three functions and keeps them in module_ for later calls.
 * Failures to load leave as FaceUnavailable, and ShowMessage adds its own text to that error
 * first.
 */
#include "converter/program/faces.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string_view>

#include "converter/program/module.h"
#include "platform/BoxText.h"
#include "platform/Display.h"
#include "platform/TextRules.h"

namespace orvello {

namespace {

// An empty variable counts as unset, so QT_QPA_PLATFORM="" does not get past the display check in
// RunWindowRoad.
bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

struct ProgramFaces::Module {
  OrvelloRunWindowRoadFn runWindowRoad = nullptr;
  OrvelloShowMessageFn showMessage = nullptr;
  OrvelloShowApplicationErrorFn showApplicationError = nullptr;
};

ProgramFaces::ProgramFaces(std::string programPath) : programPath_(std::move(programPath)) {}

// Defined here because unique_ptr can delete a Module only where the struct is complete, and the
// header merely declares it.
ProgramFaces::~ProgramFaces() = default;

std::string ProgramFaces::ModulePathFor(const std::string& programPath) {
  const std::string_view folder = platform::FolderOf(programPath);
  // The two parts are joined without a separator, so the folder has to end in its own slash. The
  // "./" matters: dlopen searches the library directories for a name without a slash instead of
  // opening the file at that path.
  return (folder.empty() ? std::string("./") : std::string(folder)) + ORVELLO_MODULE_FILE;
}

ProgramFaces::Module& ProgramFaces::LoadModule() {
  if (module_ != nullptr) return *module_;
  const std::string path = ModulePathFor(programPath_);
  // RTLD_NOW resolves the module's symbols at once, so a missing Qt library fails here as
  // FaceUnavailable and not in the middle of a later call. RTLD_LOCAL keeps the module's symbols
  // out of the lookups of other libraries.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Read once into a variable, because dlerror clears its message when called and a second call
    // would give null.
    const char* why = ::dlerror();
    throw FaceUnavailable("cannot load the window module " + path + ": " +
                          (why != nullptr ? why : "unknown error"));
  }
  auto find = [&](const char* symbol) {
    void* p = ::dlsym(handle, symbol);
    if (p == nullptr)
      throw FaceUnavailable("the window module " + path + " has no function " + symbol);
    return p;
  };
  // Checked before the other lookups: dlsym gives untyped pointers, so a changed signature would
  // go unnoticed by the casts below.
  auto abi = reinterpret_cast<OrvelloModuleAbiFn>(find(ORVELLO_MODULE_ABI_SYMBOL));
  if (abi() != ORVELLO_MODULE_ABI)
    throw FaceUnavailable("the window module " + path + " belongs to another build of Orvello");
  // Filled as a local and moved into module_ only when every lookup has succeeded. After a throw
  // module_ is still null, so ModuleLoaded stays false and the next call tries again.
  auto module = std::make_unique<Module>();
  module->runWindowRoad = reinterpret_cast<OrvelloRunWindowRoadFn>(find(ORVELLO_RUN_WINDOW_ROAD_SYMBOL));
  module->showMessage = reinterpret_cast<OrvelloShowMessageFn>(find(ORVELLO_SHOW_MESSAGE_SYMBOL));
  module->showApplicationError =
      reinterpret_cast<OrvelloShowApplicationErrorFn>(find(ORVELLO_SHOW_APPLICATION_ERROR_SYMBOL));
  // Qt must not be unloaded while the process runs: the handle stays open.
  module_ = std::move(module);
  return *module_;
}

void ProgramFaces::ShowMessage(const std::string& text, const std::string& caption) {
  if (!platform::HasDisplay()) {
    platform::ReportOnStandardError(text);
    return;
  }
  Module* module = nullptr;
  try {
    module = &LoadModule();
  } catch (const FaceUnavailable& e) {
    // The message must not get lost with the box.
    throw FaceUnavailable(std::string(e.what()) + "\nThe message was:\n" + text);
  }
  module->showMessage(text.data(), text.size(), caption.data(), caption.size());
}

void ProgramFaces::ShowApplicationError(const std::string& text) {
  if (!platform::HasDisplay()) {
    platform::ReportOnStandardError(text);
    return;
  }
  // FaceUnavailable passes through without the text added, because Report in main.cpp catches it
  // and writes the text itself.
  LoadModule().showApplicationError(text.data(), text.size());
}

int ProgramFaces::RunWindowRoad(int& argc, char** argv) {
  // Without a display Qt would abort the process; say what is missing instead.
  // An explicit Qt platform (offscreen for tests and scripts) is the user's choice.
  if (!platform::HasDisplay() && !Set(std::getenv("QT_QPA_PLATFORM")))
    throw FaceUnavailable(
        "no display for the window (DISPLAY and WAYLAND_DISPLAY are unset); "
        "give a source and a destination file to convert from the command line");
  return LoadModule().runWindowRoad(&argc, argv);
}

}  // namespace orvello
