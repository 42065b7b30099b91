// The message loop of the programs' windows, on Win32.
//
// A key message (WM_KEYFIRST..WM_KEYLAST) is first offered to the windows
// that hold the one it is for, from that window up to the form: each is sent
// PreTranslateKeyMessage() with the MSG's address as lParam, and the first
// that answers nonzero has taken the key. That is how an embedded control
// with keys of its own (the web browser: Ctrl+C, Ctrl+F, F5, Tab between
// links) gets them before the dialog manager does. A key no window takes,
// and every other message, goes to the form's dialog manager (Tab order,
// arrows, the default button's Enter, Esc), then, if the dialog manager
// leaves it, is translated and dispatched to its window.
//
// A window that knows nothing of the message answers 0 (DefWindowProc), so
// the windows of the system's controls take no key this way.
#pragma once

#include <windows.h>

namespace platform {

// The message a window is offered a key with (registered once per session).
UINT PreTranslateKeyMessage();

// Offers the key message `msg` to its window and that window's parents up to
// `form` (not `form` itself): true when one of them took it. False at once
// for a message that is no key message.
bool PreTranslateKey(HWND form, MSG& msg);

// One message of the loop, as described above: the windows that hold the
// key's window, the dialog manager of `form`, its window.
void HandleFormMessage(HWND form, MSG& msg);

// Handles the thread's messages for `form` until WM_QUIT (or an error of
// GetMessage); returns the exit code WM_QUIT carries (0 after an error).
int RunMessageLoop(HWND form);

}  // namespace platform
