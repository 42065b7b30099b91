// Chromium's sandbox (under Qt WebEngine) cannot start in a process that runs
// as root, as CI runs. The programs that run the real browser under test or as
// a tool (the browser smoke test, the screenshot writer) turn it off there;
// Brisvane itself never does: a user who runs it as root decides.
#pragma once

namespace platform {

// When the process runs as root and QTWEBENGINE_DISABLE_SANDBOX is not set,
// sets it to "1". Call before the first Qt WebEngine object exists.
void DisableBrowserSandboxAsRoot();

}  // namespace platform
