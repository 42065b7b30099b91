// The window module's entry points: Orvello's windows and real message boxes,
// kept out of the executable so that the command line never loads Qt.
//
// The executable loads the module (dlopen) from its own folder and looks the
// functions up by these names. Texts cross as pointer and length: they are
// byte strings that may hold any byte.
#pragma once

#include <cstddef>

// The file name of the module, beside the executable.
#define ORVELLO_MODULE_FILE "libOrvelloWindows.so"

// Raised whenever the functions below change their meaning or signature.
#define ORVELLO_MODULE_ABI 1

extern "C" {

// ORVELLO_MODULE_ABI of the module's build.
typedef int (*OrvelloModuleAbiFn)(void);
// Runs the window road (initialises Qt, opens the windows, runs the message
// loop until the main window is closed); returns the exit code: the message
// loop's (0), or 1 after an error that left the road, which the module has
// already reported on standard error.
typedef int (*OrvelloRunWindowRoadFn)(int* argc, char** argv);
// No function lets an exception out: each catches everything inside the
// module and reports it on standard error (the box's text included).
// The simple message box: text, OK button, no icon; returns after OK.
typedef void (*OrvelloShowMessageFn)(const char* text, std::size_t textSize, const char* caption,
                                     std::size_t captionSize);
// The last-resort report box titled "Application Error" with the stop icon.
typedef void (*OrvelloShowApplicationErrorFn)(const char* text, std::size_t textSize);

}  // extern "C"

#define ORVELLO_MODULE_ABI_SYMBOL "OrvelloModuleAbi"
#define ORVELLO_RUN_WINDOW_ROAD_SYMBOL "OrvelloRunWindowRoad"
#define ORVELLO_SHOW_MESSAGE_SYMBOL "OrvelloShowMessage"
#define ORVELLO_SHOW_APPLICATION_ERROR_SYMBOL "OrvelloShowApplicationError"
