// Brisvane.exe: the item viewer. Opens its one window and runs until it is
// closed. Reads no command-line arguments.
#include <windows.h>

#include "platform/BoxText.h"
#include "platform/Program.h"
#include "platform/TextRules.h"
#include "platform/win32/Boxes.h"
#include "platform/win32/FormBase.h"
#include "platform/win32/TCppWebBrowser.h"
#include "viewer/win32/Unit1.h"

namespace {

// The message loop, until the main window is closed. Keys go through the
// window's dialog manager first (Tab, arrows), then to the focused control.
void RunMessageLoop(HWND window) {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageA(window, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

int main() {
  // The application object: its title captions the framework's boxes.
  platform::SetWinApplicationTitle(platform::DefaultTitle(platform::ProgramPath()));
  try {
    // The browser control is an OLE object: OLE for the program's life.
    const platform::OleSession ole;
    TForm1 form(platform::CreateCppWebBrowser);
    Form1 = &form;
    form.Show();
    RunMessageLoop(form.Handle());
  } catch (...) {
    // Also an error while the window is being made: the program then ends
    // without its message loop.
    platform::ShowErrorBox(platform::HandledErrorMessage(), platform::WinApplicationTitle());
  }
  return 0;
}
