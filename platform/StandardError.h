// Standard error as the last place a message can go.
#pragma once

#include <string>

namespace platform {

// Writes all of `bytes` to standard error, unbuffered; gives up quietly when
// standard error is closed or broken.
void WriteStandardError(const std::string& bytes);

// True when standard error is a terminal (a console window on Windows), where
// a CR alone returns to the start of the line.
bool StandardErrorIsTerminal();

}  // namespace platform
