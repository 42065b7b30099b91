// The window road of Orvello: the program started without arguments.
#pragma once

// Initialises the application, creates the windows and runs the message loop
// until the main window is closed. Returns the process exit code.
int RunWindowRoad(int& argc, char** argv);
