// The window road of Orvello.exe: the program started without arguments.
#pragma once

#include <string>

#include "platform/FileSystem.h"

// Creates the main window (its creation loads the configuration beside
// `programPath`), the About box and the configuration viewer, and runs the
// message loop until the main window is closed. Returns the exit code: 0, or
// 1 when no window can be created at all (no desktop), after saying so on
// standard error.
int RunNativeWindowRoad(const std::string& programPath, platform::FileSystem& fs);
