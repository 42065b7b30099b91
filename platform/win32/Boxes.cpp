#include "platform/win32/Boxes.h"

#include <windows.h>

#include "platform/BoxText.h"
#include "platform/StandardError.h"
#include "platform/win32/Console.h"

namespace platform {

namespace {

Win32BoxObserver& Observer() {
  static Win32BoxObserver observer;
  return observer;
}

void Show(Win32BoxRecord::Kind kind, UINT style, const std::string& caption, const std::string& text) {
  if (Observer()) {
    Observer()(Win32BoxRecord{kind, caption, text});
    return;
  }
  // Task-modal with no owner: every window of the program waits for the box,
  // which stands centred on the screen. MessageBoxA returns 0 when it cannot
  // show a box at all (wine without a display returns -1).
  const int pressed = ::MessageBoxA(nullptr, text.c_str(), caption.c_str(), style | MB_TASKMODAL | MB_SETFOREGROUND);
  if (pressed > 0) return;
  WriteStandardError(StandardErrorReport(text, StandardErrorIsConsole()));
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption) {
  Show(Win32BoxRecord::Message, MB_OK, caption, text);
}

void ShowErrorBox(const std::string& message, const std::string& caption) {
  Show(Win32BoxRecord::Error, MB_OK | MB_ICONSTOP, caption, ErrorDisplayText(message));
}

void ShowApplicationErrorBox(const std::string& text) {
  Show(Win32BoxRecord::ApplicationError, MB_OK | MB_ICONSTOP, "Application Error", text);
}

void SetWin32BoxObserver(Win32BoxObserver observer) { Observer() = std::move(observer); }

}  // namespace platform
