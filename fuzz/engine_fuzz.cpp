// Fuzz target: the engine's markup scan and plain copy against the plain
// byte-at-a-time versions, with reads cut at fuzzer-chosen sizes.
//
// Input: byte 0 picks the read sizes (its low three bits) and the tables (its
// high four: empty names, long names, [SKIP], [PRE]), the rest is the source.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/core/engine.h"
#include "fuzz/MemoryFileSystem.h"
#include "fuzz/ReferenceScan.h"

namespace {

void LoadTables(unsigned variant) {
  Tags.Clear();
  Symbols.Clear();
  SkipTags.Clear();
  PreTags.Clear();
  Tags.Add({"BR", "\r\n"});
  Tags.Add({"P", "\r\n\r\n"});
  Tags.Add({"/P", "\r\n"});
  Tags.Add({"B", "*"});
  Tags.Add({"B", "second"});
  Tags.Add({"!--X--", "[x]"});
  Tags.Add({"\xC0\xA8", "[cyr]"});
  Symbols.Add({"AMP", "&"});
  Symbols.Add({"LT", "<"});
  Symbols.Add({"#60", "<"});
  Symbols.Add({"NUL", std::string(1, '\0')});
  if (variant & 1) {
    Tags.Add({"", "[empty tag]"});
    Symbols.Add({"", "[empty entity]"});
  }
  if (variant & 2) {
    Tags.Add({std::string(40, 'L'), "[long]"});
    Symbols.Add({std::string(20, 'S'), "[long]"});
  }
  if (variant & 4) {
    SkipTags.Add({"SCRIPT", ""});
    SkipTags.Add({"B", ""});     // also a tag with a value
    SkipTags.Add({"A</A", ""});  // closing patterns that overlap themselves
    SkipTags.Add({"A</B", ""});
    if (variant & 1) SkipTags.Add({"", ""});
    if (variant & 2) SkipTags.Add({std::string(30, 'K'), ""});
  }
  if (variant & 8) {
    PreTags.Add({"PRE", "\r\n"});
    PreTags.Add({"XMP", "[nl]"});
    PreTags.Add({"B", "[b nl]"});  // in [SKIP] too when both are on
    PreTags.Add({"PRE", "[second]"});
    if (variant & 1) PreTags.Add({"", "[empty nl]"});
    if (variant & 2) PreTags.Add({std::string(45, 'Q'), "[long nl]"});
  }
}

std::string Convert(fuzzing::MemoryFileSystem& fs, TConvertMode mode) {
  ConvertFile("in", "out", mode, fs);
  return fs.files["out"];
}

std::string ReferencePlain(const std::string& src) {
  std::string out;
  for (char c : src) out += c == 9 ? ' ' : (c == 10 || c == 26) ? '\r' : c;
  if (!out.empty()) out += "\r\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned selector = data[0];
  const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
  LoadTables(selector >> 4);

  fuzzing::MemoryFileSystem fs;
  fs.files["in"] = source;
  static const std::vector<std::size_t> kPatterns[] = {
      {16384}, {1}, {2}, {3}, {7}, {1, 5}, {16, 1, 2}, {13, 16384}};
  fs.readSizes = kPatterns[selector % 8];

  if (Convert(fs, cmMarkup) != fuzzing::ReferenceMarkup(source)) std::abort();
  if (Convert(fs, cmPlain) != ReferencePlain(source)) std::abort();
  return 0;
}
