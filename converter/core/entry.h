// The conversion request and the program's configuration path.
#pragma once

#include <string>

#include "converter/core/INIFile.h"
#include "platform/FileSystem.h"

// The one gate of every conversion: trims both names (bytes 0 to 32 at both
// ends), checks them and converts Source into Destination in markup mode.
// Returns the empty text on success, otherwise the first failure's message
// exactly as raised. No ENotValid leaves it; other errors pass unchanged.
// Names are looked up in `tables`.
std::string ConvertRequest(std::string Source, std::string Destination, const Tables& tables,
                           platform::FileSystem& fs);

// The configuration path: `programPath` with its extension replaced by ".INI"
// (appended when the last path component has no dot). "/", "\" and ":" end
// folder names, so a dot before them is no extension.
std::string ConfigurationPathFor(const std::string& programPath);
