// Standard error as the last place a message can go.
#pragma once

#include <string>

namespace platform {

// Writes all of `bytes` to standard error, unbuffered; gives up quietly when
// standard error is closed or broken.
void WriteStandardError(const std::string& bytes);

}  // namespace platform
