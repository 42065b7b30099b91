// How Orvello shows its boxes and its window (its faces): the interface the
// main routine calls, the error its implementations raise, and the Linux
// implementation (converter/program/posix/faces.cpp): real Qt boxes and
// windows from the window module when there is a display
// (platform::HasDisplay), standard error when there is none. Orvello.exe's
// implementation is converter/win32/Win32Faces.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>


namespace orvello {

// Raised when a box or the window cannot be shown at all (no window module,
// no display for the window road). The message says what went wrong; it is
// shown on standard error and the program ends with exit code 1.
class FaceUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the main routine shows: message boxes and the window road. The program
// decides between real boxes and standard error. Either call raises
// FaceUnavailable when it cannot show anything at all.
class Faces {
 public:
  virtual ~Faces() = default;
  // The simple message box: shows `text` exactly, waits for OK.
  virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
  // The window road; returns its exit code (0, or 1 when an error left it).
  virtual int RunWindowRoad(int& argc, char** argv) = 0;
};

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
