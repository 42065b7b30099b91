#include "platform/win32/Boxes.h"

#include <windows.h>

#include <functional>

namespace platform {

namespace {

// Owned by a visible window: modal to it, and the system gives the
// activation back to it when the box closes. A hidden owner would hide the
// box from the taskbar with nothing on screen to find it by, so then, as with
// no owner, the box is task-modal: every window of the program waits for it,
// and it stands centred on the screen. MessageBoxA returns 0 when it cannot
// show a box at all (wine without a display returns -1).
std::function<bool(const BoxRecord&)> Shower(HWND owner) {
  if (owner != nullptr) owner = ::GetAncestor(owner, GA_ROOT);
  if (owner != nullptr && !::IsWindowVisible(owner)) owner = nullptr;
  return [owner](const BoxRecord& box) {
    const UINT icon = box.kind == BoxRecord::Message ? 0 : MB_ICONSTOP;
    const UINT modality = owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL | MB_SETFOREGROUND;
    return ::MessageBoxA(owner, box.text.c_str(), box.caption.c_str(), MB_OK | icon | modality) > 0;
  };
}

}  // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, HWND owner) {
  ShowBox(MessageBoxRecord(text, caption), Shower(owner));
}

void ShowErrorBox(const std::string& message, const std::string& caption, HWND owner) {
  ShowBox(ErrorBoxRecord(message, caption), Shower(owner));
}

void ShowApplicationErrorBox(const std::string& text) { ShowBox(ApplicationErrorBoxRecord(text), Shower(nullptr)); }

}  // namespace platform
