// The Windows command line split into arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The arguments after the program's own name in `commandLine` (what
// GetCommandLineA returns), by the rule programs of this kind follow:
// - runs of blanks and control bytes (1 to 32) separate arguments;
// - a double quote opens a stretch that may hold blanks and runs to the next
//   double quote (or the end of the line); the quotes are dropped, so
//   `a"b c"d` is the one argument `ab cd`;
// - a pair of double quotes with nothing between them, where an argument
//   begins, is skipped and counts as no argument: `a "" b` has two.
// No backslash escapes (the C runtime's argv has them, and counts `""` as an
// empty argument). The program's name is the first word: up to the next
// double quote when it begins with one, else up to the first blank.
std::vector<std::string> SplitArguments(std::string_view commandLine);

}  // namespace platform
