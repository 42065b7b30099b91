/*
 * Goes by the effective user id, not the real one, and treats an empty variable as unset.
 */
#include "platform/BrowserSandbox.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

void DisableBrowserSandboxAsRoot() {
  const char* set = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
  if (::geteuid() == 0 && (set == nullptr || set[0] == '\0')) {
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }
}

}  // namespace platform
