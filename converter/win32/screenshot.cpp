// Writes the picture of Orvello.exe's main window for the README, as a
// 24-bit BMP (scripts/windows-screenshot.sh turns it into a PNG):
//   orvello_windows_screenshot.exe OUT.bmp CONFIG.INI
// No screen is needed: wine's invisible desktop will do.
#include <windows.h>

#include <cstdio>

#include "converter/win32/mainform.h"
#include "converter/forms/windowrules.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/WindowPicture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.bmp CONFIG.INI\n", argv[0]);
    return 2;
  }
  platform::SetWinApplicationTitle(OrvelloTitle);
  platform::Win32FileSystem fs;
  Tables tables;
  TMainForm form(argv[2], tables, fs);
  if (!form.Create()) return 1;
  ::SetWindowTextA(form.edFileSour, "C:\\Pages\\index.html");
  ::SetWindowTextA(form.edFileDest, "C:\\Pages\\index.txt");
  form.Show();
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);

  return platform::WriteWindowPicture(form.Handle(), argv[1]) ? 0 : 1;
}
