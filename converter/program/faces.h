// How Orvello shows its boxes and its window: real Qt boxes and windows from
// the window module when there is a display (platform::HasDisplay), standard
// error when there is none.
#pragma once

#include <memory>
#include <string>

#include "converter/program/program.h"
#include "platform/BoxText.h"

namespace orvello {

// The bytes that stand for a box on standard error (platform/BoxText.h).
using platform::StandardErrorReport;

// The program's faces. Boxes go to standard error without a display; with one
// they are shown by the window module, loaded on first use from the folder of
// `programPath`. A module that cannot be loaded raises FaceUnavailable.
class ProgramFaces final : public Faces {
 public:
  explicit ProgramFaces(std::string programPath);
  ~ProgramFaces() override;
  ProgramFaces(const ProgramFaces&) = delete;
  ProgramFaces& operator=(const ProgramFaces&) = delete;

  void ShowMessage(const std::string& text, const std::string& caption) override;
  int RunWindowRoad(int& argc, char** argv) override;
  // The last-resort report box ("Application Error").
  void ShowApplicationError(const std::string& text);

  // True once the window module has been loaded.
  bool ModuleLoaded() const { return module_ != nullptr; }

  // The window module's path: the program's folder and the module's file name.
  static std::string ModulePathFor(const std::string& programPath);

 private:
  struct Module;
  Module& LoadModule();

  std::string programPath_;
  std::unique_ptr<Module> module_;  // loaded once; the library is never unloaded
};

}  // namespace orvello
