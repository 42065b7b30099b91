// What a piece of code writes to standard error (file descriptor 2, as
// platform::WriteStandardError writes), for tests.
#pragma once

#include <functional>
#include <string>

namespace testing_support {

// Runs `run` with standard error sent to a temporary file, puts standard error
// back, and returns what was written.
std::string StandardErrorOf(const std::function<void()>& run);

}  // namespace testing_support
