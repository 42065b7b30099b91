#include "converter/core/entry.h"

#include "converter/core/ENotValid.h"
#include "converter/core/engine.h"
#include "platform/TextRules.h"

std::string ConvertRequest(std::string Source, std::string Destination, const Tables& tables,
                           platform::FileSystem& fs) {
  try {
    Source = std::string(platform::TrimBlanks(Source));
    Destination = std::string(platform::TrimBlanks(Destination));
    if (Source.empty()) throw ENotValid("Not specified source file!");
    if (Destination.empty()) throw ENotValid("Not specified destination file!");
    // The engine empties the destination before it reads the source, so one
    // file under two spellings (relative and full path, "..", links) must be
    // refused too: compare what the file system says, not only the texts.
    if (Source == Destination || fs.SameFile(Source, Destination))
      throw ENotValid("Source and destination files must not be same!");
    if (!fs.Exists(Source)) throw ENotValid("Source file does not exists!");
    ConvertFile(Source, Destination, cmMarkup, tables, fs);
    return std::string();
  } catch (const ENotValid& e) {
    return e.what();
  }
}

std::string ConfigurationPathFor(const std::string& programPath) {
  const std::size_t extension = platform::ExtensionOf(programPath).size();
  return programPath.substr(0, programPath.size() - extension) + ".INI";
}
