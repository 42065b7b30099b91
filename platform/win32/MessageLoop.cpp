#include "platform/win32/MessageLoop.h"

namespace platform {

UINT PreTranslateKeyMessage() {
  static const UINT id = ::RegisterWindowMessageA("Orvello.PreTranslateKey");
  return id;
}

bool PreTranslateKey(HWND form, MSG& msg) {
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST) return false;
  const UINT offer = PreTranslateKeyMessage();
  if (offer == 0) return false;
  // From the key's window outwards: the innermost control that wants keys
  // gets them first. Stops below the form (and at a top-level window, for a
  // key that is not the form's at all).
  for (HWND w = msg.hwnd; w != nullptr && w != form; w = ::GetAncestor(w, GA_PARENT)) {
    if (::SendMessageA(w, offer, 0, reinterpret_cast<LPARAM>(&msg)) != 0) return true;
    if ((::GetWindowLongPtrA(w, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return false;
}

void HandleFormMessage(HWND form, MSG& msg) {
  if (PreTranslateKey(form, msg)) return;
  if (form != nullptr && ::IsDialogMessageA(form, &msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageA(&msg);
}

int RunMessageLoop(HWND form) {
  MSG msg{};
  for (;;) {
    const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got < 0) return 0;
    HandleFormMessage(form, msg);
  }
}

}  // namespace platform
