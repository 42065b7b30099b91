// Orvello's main routine: the road taken by the argument count, and the texts
// the program shows on its own (help, last-resort report).
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "converter/program/faces.h"
#include "platform/FileSystem.h"

namespace orvello {

// The arguments after the program's own name. The shell has already split the
// command line; an empty argument ("") counts as no argument, as the Windows
// splitting rule skips a pair of quotes with nothing between them. A blank
// (" ") is an argument.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The help message: six lines separated by single CR bytes, nothing after the
// last line.
std::string HelpText();

// The program file's name without its folder.
std::string ModuleName(const std::string& programPath);

// The last-resort report's text: "Exception <kind> in module <module> at
// <place>." then a LF and the message, with "." added unless it already ends
// with one.
std::string ApplicationErrorText(const std::string& kind, const std::string& module,
                                 const std::string& place, const std::string& message);

// The report for an error that left the main routine. Our own errors name the
// file and line that raised them; others name their type.
std::string ApplicationErrorReport(const std::exception& error, const std::string& programPath);

// The main routine. No argument: the window road, whose exit code it returns.
// Two arguments: loads the configuration beside `programPath` into `tables`,
// which the caller keeps for the rest of the program's life (no handler
// around the load: its error leaves this function for the caller's
// last-resort report), converts argument 1 into argument 2, shows a non-empty
// result in a box captioned by platform::DefaultTitle. Any other count: the
// help message, without reading the configuration. Returns 0 on these two
// roads. Files are read and written through `fs`.
int OrvelloMain(int argc, char** argv, const std::string& programPath, Faces& faces, Tables& tables,
                platform::FileSystem& fs);

}  // namespace orvello
