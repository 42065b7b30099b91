// Brisvane.exe: the item viewer. Opens its one window and runs until it is
// closed. Reads no command-line arguments.
#include <windows.h>

#include "platform/BoxText.h"
#include "platform/Program.h"
#include "platform/TextRules.h"
#include "platform/win32/Boxes.h"
#include "platform/win32/FormBase.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/TCppWebBrowser.h"
#include "viewer/win32/Unit1.h"

int main() {
  // The application object: its title captions the framework's boxes.
  platform::SetWinApplicationTitle(platform::DefaultTitle(platform::ProgramPath()));
  try {
    // The browser control is an OLE object: OLE for the program's life.
    const platform::OleSession ole;
    // Pages rendered as Internet Explorer 11 renders them, not in the
    // control's Internet Explorer 7 mode; read when the control is made.
    platform::UseModernRendering();
    TForm1 form(platform::CreateCppWebBrowser);
    Form1 = &form;
    form.Show();
    // Until the window is closed. Keys for the page go to the browser
    // first, then to the window's dialog manager (Tab order, the button).
    platform::RunMessageLoop(form.Handle());
  } catch (...) {
    // Also an error while the window is being made: the program then ends
    // without its message loop.
    platform::ShowErrorBox(platform::HandledErrorMessage(), platform::WinApplicationTitle());
  }
  return 0;
}
