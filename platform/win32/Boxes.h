// Message boxes on Windows (MessageBoxA).
//
// The boxes' texts, their records, the observer for tests and the fallback to
// standard error when no box can be shown (no desktop: MessageBoxA fails at
// once) are the portable box layer's (platform/BoxText.h); this only shows
// the box.
#pragma once

#include <windows.h>

#include <string>

#include "platform/BoxText.h"

namespace platform {

// The simple message box: the text, an OK button, no icon.
// - With a visible `owner` (the window whose handler shows it): owned by it,
//   centred on it, no taskbar button of its own; the owner takes no input
//   until the box is closed, and is active again afterwards.
// - Without one (the command line, or before any window is shown): centred on
//   the screen, and every window of the program waits for it.
void ShowMessageBox(const std::string& text, const std::string& caption, HWND owner = nullptr);

// The framework's display of an error that leaves a window's creation or an
// event handler: stop icon, OK button, the text of ErrorDisplayText; owned as
// ShowMessageBox's box is.
void ShowErrorBox(const std::string& message, const std::string& caption, HWND owner = nullptr);

// The last-resort report: task-modal, titled "Application Error", stop icon,
// showing `text` as given.
void ShowApplicationErrorBox(const std::string& text);

}  // namespace platform
