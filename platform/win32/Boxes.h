// Message boxes on Windows (MessageBoxA).
//
// The boxes' texts, their records, the observer for tests and the fallback to
// standard error when no box can be shown (no desktop: MessageBoxA fails at
// once) are the portable box layer's (platform/BoxText.h); this only shows
// the box.
#pragma once

#include <string>

#include "platform/BoxText.h"

namespace platform {

// The simple message box: the text, an OK button, no icon, centred on the
// screen; the program's windows take no input until it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption);

// The framework's display of an error that leaves a window's creation or an
// event handler: stop icon, OK button, the text of ErrorDisplayText.
void ShowErrorBox(const std::string& message, const std::string& caption);

// The last-resort report: task-modal, titled "Application Error", stop icon,
// showing `text` as given.
void ShowApplicationErrorBox(const std::string& text);

}  // namespace platform
