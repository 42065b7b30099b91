// A picture of a window as it is drawn now, frame and controls, written as a
// 24-bit BMP file (tools/bmp_to_png.py makes a PNG of it). Works on wine's
// invisible desktop too: wine keeps a surface for every window.
#pragma once

#include <windows.h>

#include <string>

namespace platform {

// Paints `window` with all its children, copies it and writes `path`.
// Returns false when any step fails.
bool WriteWindowPicture(HWND window, const std::string& path);

}  // namespace platform
