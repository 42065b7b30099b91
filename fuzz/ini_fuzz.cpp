// Fuzz target: the configuration loader on any bytes. Whatever it loads must
// keep the tables' promises: names trimmed, upper-cased, free of ';' and '=';
// and every name found again through the index as its first entry.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/INIFile.h"
#include "fuzz/MemoryFileSystem.h"

namespace {

void CheckTable(const INIArray& table) {
  const std::vector<INIArray::Entry> entries(table.begin(), table.end());
  if (entries.size() != table.Count()) std::abort();
  for (const INIArray::Entry entry : entries) {
    const std::string_view name = entry.Name;
    if (name != UpperText(name)) std::abort();
    if (name.find_first_of(";=") != std::string_view::npos) std::abort();
    if (!name.empty() && (static_cast<unsigned char>(name.front()) <= 32 ||
                          static_cast<unsigned char>(name.back()) <= 32))
      std::abort();
    // Found as the first entry of the name: its very bytes.
    const std::optional<std::string_view> found = table.Find(name);
    std::size_t first = 0;
    while (entries[first].Name != name) ++first;
    if (!found || found->data() != entries[first].Value.data() || found->size() != entries[first].Value.size())
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Tables tables;
  fuzzing::MemoryFileSystem fs;
  fs.files["Orvello.INI"] = std::string(reinterpret_cast<const char*>(data), size);
  fs.readSizes = {size % 7 + 1};
  try {
    LoadINIFile("Orvello.INI", tables, fs);
  } catch (const ENotValid& e) {
    if (std::string(e.what()) != "Invalid format of INI file") std::abort();
  }
  CheckTable(tables.Tags);
  CheckTable(tables.Symbols);
  CheckTable(tables.SkipTags);
  CheckTable(tables.PreTags);
  return 0;
}
