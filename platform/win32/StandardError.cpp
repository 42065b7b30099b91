#include "platform/StandardError.h"

#include <windows.h>


namespace platform {

// Straight to the handle, past the C runtime's text mode: no CR is added
// before a LF.
void WriteStandardError(const std::string& bytes) {
  HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD piece = bytes.size() - done > 65536 ? 65536 : static_cast<DWORD>(bytes.size() - done);
    DWORD put = 0;
    if (!::WriteFile(h, bytes.data() + done, piece, &put, nullptr) || put == 0) return;
    done += put;
  }
}

bool StandardErrorIsTerminal() {
  HANDLE h = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

}  // namespace platform
