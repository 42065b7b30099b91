// Whether a box or a window can really be shown, asked of the environment
// before any window framework is loaded.
#pragma once

namespace platform {

// True when boxes can really be shown: DISPLAY or WAYLAND_DISPLAY is set (and
// not empty), and the Qt platform is not "offscreen" (with or without options
// after a ':'). Null means unset.
bool HasDisplay(const char* display, const char* waylandDisplay, const char* qpaPlatform);
// The same test on this process's environment.
bool HasDisplay();

}  // namespace platform
