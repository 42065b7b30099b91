// The window road of Orvello: the program started without arguments.
#pragma once

#include "platform/FileSystem.h"

// Initialises the application, creates the windows and runs the message loop
// until the main window is closed. The configuration beside the program and
// every conversion go through `fs`. Returns the message loop's exit code (0
// when the main window was closed).
int RunWindowRoad(int& argc, char** argv, platform::FileSystem& fs);
