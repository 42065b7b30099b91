// The running program as the operating system reports it.
#pragma once

#include <string>

namespace platform {

// The full path of the running program file (on Linux the target of
// /proc/self/exe, so a symbolic link on the PATH leads to the real file).
// Empty when the system cannot tell.
std::string ProgramPath();

}  // namespace platform
