#include "converter/entry.h"

#include "converter/ENotValid.h"
#include "converter/engine.h"
#include "platform/Program.h"

namespace {

std::string Trimmed(const std::string& s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

}  // namespace

std::string ConvertRequest(std::string Source, std::string Destination, platform::FileSystem& fs) {
  try {
    Source = Trimmed(Source);
    Destination = Trimmed(Destination);
    if (Source.empty()) throw ENotValid("Not specified source file!");
    if (Destination.empty()) throw ENotValid("Not specified destination file!");
    // The engine empties the destination before it reads the source, so one
    // file under two spellings (relative and full path, "..", links) must be
    // refused too: compare what the file system says, not only the texts.
    if (Source == Destination || fs.SameFile(Source, Destination))
      throw ENotValid("Source and destination files must not be same!");
    if (!fs.Exists(Source)) throw ENotValid("Source file does not exists!");
    ConvertFile(Source, Destination, cmMarkup, fs);
    return std::string();
  } catch (const ENotValid& e) {
    return e.what();
  }
}

std::string ConfigurationPathFor(const std::string& programPath) {
  std::size_t folderEnd = programPath.find_last_of("/\\:");
  std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  std::size_t dot = programPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return programPath + ".INI";
  return programPath.substr(0, dot) + ".INI";
}

std::string ConfigurationPath() { return ConfigurationPathFor(platform::ProgramPath()); }
