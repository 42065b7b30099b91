/*
 * Writes bytes unbuffered to standard error and tells whether that is a terminal.
 */
#include "platform/StandardError.h"

#include <unistd.h>

#include <cerrno>

namespace platform {

void WriteStandardError(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Other errors, or no progress, drop the rest without telling the caller.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace platform
