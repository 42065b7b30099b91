// Writes the picture of Brisvane.exe's window for the README, as a 24-bit BMP
// (scripts/windows-screenshot.sh turns it into a PNG):
//   brisvane_windows_screenshot.exe OUT.bmp LIST_FOLDER CATEGORY ROW
// Loads the lists of LIST_FOLDER, chooses CATEGORY and selects row ROW (from
// 1) of the filtered list, so the browser is given that item's page. No
// screen is needed: wine's invisible desktop will do (wine draws no page).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/win32/TCppWebBrowser.h"
#include "platform/win32/WindowPicture.h"
#include "viewer/win32/Unit1.h"

namespace {

void Notify(HWND form, HWND control, WORD code) {
  ::SendMessageA(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// Handles what is queued, for `milliseconds`: the browser's events arrive
// through the message loop.
void Pump(DWORD milliseconds) {
  const ULONGLONG end = ::GetTickCount64() + milliseconds;
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  } while (::GetTickCount64() < end);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT.bmp LIST_FOLDER CATEGORY ROW\n", argv[0]);
    return 2;
  }
  if (!::SetCurrentDirectoryA(argv[2])) return 1;
  const platform::OleSession ole;
  TForm1 form(platform::CreateCppWebBrowser);
  form.Show();
  ::SendMessageA(form.Button1, BM_CLICK, 0, 0);
  const LRESULT category = ::SendMessageA(form.ComboBox1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(argv[3]));
  if (category == CB_ERR) return 1;
  ::SendMessageA(form.ComboBox1, CB_SETCURSEL, static_cast<WPARAM>(category), 0);
  Notify(form.Handle(), form.ComboBox1, CBN_SELCHANGE);
  ::SendMessageA(form.ListBox2, LB_SETCURSEL, static_cast<WPARAM>(std::atoi(argv[4]) - 1), 0);
  Notify(form.Handle(), form.ListBox2, LBN_SELCHANGE);
  ::SetFocus(form.ListBox2);
  Pump(500);
  return platform::WriteWindowPicture(form.Handle(), argv[1]) ? 0 : 1;
}
