// Message boxes of the window framework, shown with Qt.
//
// Only code that already runs Qt calls these (the window module). The boxes'
// texts, their records, the observer for tests and the fallback to standard
// error are the portable box layer's (platform/BoxText.h); this only shows the
// box. Without a screen (the offscreen platform, or no display) no box can be
// shown, so the box's text goes to standard error and nothing waits.
#pragma once

#include <string>

#include "platform/BoxText.h"

namespace platform {

// The simple message box: the text, an OK button, no icon, centred on the screen.
void QtShowMessage(const std::string& text, const std::string& caption);

// The framework's display of an error that leaves a window's creation or an
// event handler: stop icon, OK button; "." is added when the message's last
// byte is above 46 ('.').
void QtShowError(const std::string& message, const std::string& caption);

// The last-resort report: a box titled "Application Error" with the stop icon
// showing `text` as given.
void QtShowApplicationError(const std::string& text);

}  // namespace platform
