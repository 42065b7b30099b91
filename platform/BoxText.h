// What the message boxes show, as text: rules shared by every face of the
// boxes (Qt, Win32, standard error).
#pragma once

#include <string>

namespace platform {

// The framework's display of an error that leaves a window's creation or an
// event handler: the message with "." added when its last byte is above 46
// ('.'), so ".INI file does not exists!" stays as it is.
std::string ErrorDisplayText(const std::string& message);

// The bytes that stand for a box on standard error: the text as the box would
// show it, then a LF that ends the report. On a terminal a CR that no LF
// follows is given one, so the lines of the help message do not overwrite each
// other; redirected output keeps the text's bytes exactly.
std::string StandardErrorReport(const std::string& text, bool terminal);

}  // namespace platform
