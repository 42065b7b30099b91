// Fuzz target: the configuration loader on any bytes. Whatever it loads must
// keep the tables' promises: names trimmed, upper-cased, free of ';' and '=';
// and every name found again through the index as its first entry.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "converter/core/INIFile.h"
#include "fuzz/MemoryFileSystem.h"

namespace {

void CheckTable(const INIArray& table) {
  for (std::size_t i = 0; i < table.Count(); ++i) {
    const std::string& name = table[i].Name;
    if (name != UpperText(name)) std::abort();
    if (name.find_first_of(";=") != std::string::npos) std::abort();
    if (!name.empty() && (static_cast<unsigned char>(name.front()) <= 32 ||
                          static_cast<unsigned char>(name.back()) <= 32))
      std::abort();
    const std::string* found = table.Find(name);
    std::size_t first = 0;
    while (table[first].Name != name) ++first;
    if (found != &table[first].Value) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tags.Clear();
  Symbols.Clear();
  SkipTags.Clear();
  PreTags.Clear();
  fuzzing::MemoryFileSystem fs;
  fs.files["Orvello.INI"] = std::string(reinterpret_cast<const char*>(data), size);
  fs.readSizes = {size % 7 + 1};
  try {
    LoadINIFile("Orvello.INI", fs);
  } catch (const ENotValid& e) {
    if (std::string(e.what()) != "Invalid format of INI file") std::abort();
  }
  CheckTable(Tags);
  CheckTable(Symbols);
  CheckTable(SkipTags);
  CheckTable(PreTags);
  return 0;
}
