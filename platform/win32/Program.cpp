#include "platform/Program.h"

#include <windows.h>

#include <vector>

namespace platform {

// GetModuleFileNameA: the full path of the running .exe ("C:\Tools\Orvello.exe";
// under wine the Linux root is the drive Z:). A path that does not fit the
// buffer is cut and reported as such; the buffer grows until it fits.
std::string ProgramPath() {
  std::vector<char> buf(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameA(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) return std::string(buf.data(), n);
    if (buf.size() >= 32768 * 4) return std::string();
    buf.resize(buf.size() * 2);
  }
}

}  // namespace platform
