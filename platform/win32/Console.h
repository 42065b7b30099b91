// Standard error on Windows.
#pragma once

namespace platform {

// True when standard error is a console window, where a CR alone returns to
// the start of the line (as on a terminal).
bool StandardErrorIsConsole();

}  // namespace platform
