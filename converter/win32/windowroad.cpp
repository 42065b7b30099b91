#include "converter/win32/windowroad.h"

#include "converter/core/entry.h"
#include "converter/program/faces.h"
#include "converter/win32/UAbout.h"
#include "converter/win32/mainform.h"
#include "converter/win32/ushowconfig.h"
#include "converter/forms/windowrules.h"

namespace {

// The globals MainForm, AboutBox and fShowConfig name the road's windows only
// while they exist: cleared on every way out of the road, before the windows
// are destroyed.
struct WindowGlobalsReset {
  WindowGlobalsReset() = default;
  WindowGlobalsReset(const WindowGlobalsReset&) = delete;
  WindowGlobalsReset& operator=(const WindowGlobalsReset&) = delete;
  ~WindowGlobalsReset() {
    fShowConfig = nullptr;
    AboutBox = nullptr;
    MainForm = nullptr;
  }
};

}  // namespace

int RunNativeWindowRoad(const std::string& programPath, platform::FileSystem& fs) {
  // From here on the caption of the program's boxes.
  platform::SetWinApplicationTitle(OrvelloTitle);

  // The main window first: its creation loads the configuration (an error is
  // shown, and the window opens all the same). The other two, owned by it,
  // stay hidden until it shows them.
  // The configuration's tables, for as long as the road runs.
  Tables tables;
  TMainForm main(ConfigurationPathFor(programPath), tables, fs);
  if (!main.Create())
    throw orvello::FaceUnavailable("no desktop to show the window on; give a source and a destination "
                                   "file to convert from the command line");
  TAboutBox about;
  TfShowConfig config(tables);
  const WindowGlobalsReset reset;
  MainForm = &main;
  if (!about.Create(main.Handle()) || !config.Create(main.Handle())) throw orvello::FaceUnavailable("cannot create the windows");
  AboutBox = &about;
  fShowConfig = &config;

  main.Show();
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageA(main.Handle(), &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return 0;
}
