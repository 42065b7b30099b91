/*
 * Passes the program's requests for boxes and for its window on to the Win32 functions, adding the
 * stored program path and file system.
 */
#include "converter/win32/Win32Faces.h"

#include "converter/win32/windowroad.h"
#include "platform/win32/Boxes.h"

namespace orvello {

void Win32Faces::ShowMessage(const std::string& text, const std::string& caption) {
  platform::ShowMessageBox(text, caption);
}

void Win32Faces::ShowApplicationError(const std::string& text) { platform::ShowApplicationErrorBox(text); }

int Win32Faces::RunWindowRoad(int&, char**) { return RunNativeWindowRoad(programPath_, fs_); }

}  // namespace orvello
