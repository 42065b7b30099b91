#include "platform/win32/Boxes.h"

#include <windows.h>

namespace platform {

namespace {

// Task-modal with no owner: every window of the program waits for the box,
// which stands centred on the screen. MessageBoxA returns 0 when it cannot
// show a box at all (wine without a display returns -1).
bool Show(const BoxRecord& box) {
  const UINT icon = box.kind == BoxRecord::Message ? 0 : MB_ICONSTOP;
  return ::MessageBoxA(nullptr, box.text.c_str(), box.caption.c_str(),
                       MB_OK | icon | MB_TASKMODAL | MB_SETFOREGROUND) > 0;
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption) {
  ShowBox(MessageBoxRecord(text, caption), Show);
}

void ShowErrorBox(const std::string& message, const std::string& caption) {
  ShowBox(ErrorBoxRecord(message, caption), Show);
}

void ShowApplicationErrorBox(const std::string& text) { ShowBox(ApplicationErrorBoxRecord(text), Show); }

}  // namespace platform
