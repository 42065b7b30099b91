#include "converter/win32/windowroad.h"

#include "converter/program.h"

int RunNativeWindowRoad(const std::string&, platform::FileSystem&) {
  throw orvello::FaceUnavailable("the window is not part of this build yet");
}
