// Message boxes on Windows (MessageBoxA).
//
// When no box can be shown (no desktop: MessageBoxA fails at once), the text
// goes to standard error as the command line does elsewhere, and nothing
// waits. Tests set an observer; while one is set nothing is shown and every
// box is reported to it.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct Win32BoxRecord {
  enum Kind { Message, Error, ApplicationError } kind;
  std::string caption;
  std::string text;  // the text exactly as the box shows it
};

// The simple message box: the text, an OK button, no icon, centred on the
// screen; the program's windows take no input until it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption);

// The framework's display of an error that leaves a window's creation or an
// event handler: stop icon, OK button, the text of ErrorDisplayText.
void ShowErrorBox(const std::string& message, const std::string& caption);

// The last-resort report: task-modal, titled "Application Error", stop icon,
// showing `text` as given.
void ShowApplicationErrorBox(const std::string& text);

using Win32BoxObserver = std::function<void(const Win32BoxRecord&)>;
// Replaces the observer (an empty function restores real boxes).
void SetWin32BoxObserver(Win32BoxObserver observer);

}  // namespace platform
