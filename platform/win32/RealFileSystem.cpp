// The process's real file system, for callers that do not pass one.
#include "platform/win32/Win32FileSystem.h"

namespace platform {

FileSystem& RealFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

}  // namespace platform
