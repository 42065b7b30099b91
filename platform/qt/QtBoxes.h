// Message boxes of the window framework, shown with Qt.
//
// Only code that already runs Qt calls these (the window module). Tests set an
// observer; while one is set, nothing is shown and every box is reported to it.
// Without a screen (the offscreen platform, or no display) the box's text goes
// to standard error and nothing waits.
#pragma once

#include <functional>
#include <string>

#include "platform/BoxText.h"

namespace platform {

struct BoxRecord {
  enum Kind { Message, Error, ApplicationError } kind;
  std::string caption;
  std::string text;  // the text exactly as the box shows it
};

// The simple message box: the text, an OK button, no icon, centred on the screen.
void QtShowMessage(const std::string& text, const std::string& caption);

// The framework's display of an error that leaves a window's creation or an
// event handler: stop icon, OK button; "." is added when the message's last
// byte is above 46 ('.').
void QtShowError(const std::string& message, const std::string& caption);

// The last-resort report: a box titled "Application Error" with the stop icon
// showing `text` as given.
void QtShowApplicationError(const std::string& text);


using BoxObserver = std::function<void(const BoxRecord&)>;
// Replaces the observer (an empty function restores real boxes).
void SetBoxObserver(BoxObserver observer);

}  // namespace platform
