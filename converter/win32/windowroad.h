// The window road of Orvello.exe: the program started without arguments.
#pragma once

#include <string>

#include "platform/FileSystem.h"

// Creates the main window (its creation loads the configuration beside
// `programPath`), the About box and the configuration viewer, and runs the
// message loop until the main window is closed; then returns 0. Raises
// orvello::FaceUnavailable when the windows cannot be created (no desktop):
// the main routine says so on standard error and ends with exit code 1.
int RunNativeWindowRoad(const std::string& programPath, platform::FileSystem& fs);
