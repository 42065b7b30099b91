// How Orvello.exe shows its boxes and its window: MessageBoxA (standard error
// when no box can be shown) and the native windows.
#pragma once

#include <string>

#include "converter/program/program.h"
#include "platform/FileSystem.h"

namespace orvello {

class Win32Faces final : public Faces {
 public:
  // The window road loads the configuration beside `programPath` and
  // converts through `fs`.
  Win32Faces(std::string programPath, platform::FileSystem& fs)
      : programPath_(std::move(programPath)), fs_(fs) {}

  void ShowMessage(const std::string& text, const std::string& caption) override;
  int RunWindowRoad(int& argc, char** argv) override;
  // The last-resort report box ("Application Error").
  void ShowApplicationError(const std::string& text);

 private:
  std::string programPath_;
  platform::FileSystem& fs_;
};

}  // namespace orvello
