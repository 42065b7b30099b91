// Fuzz target: the configuration loader against the plain version in
// ReferenceLoad.h, on any bytes read in pieces of any size: the same entries
// in the same order, the same error, and every lookup (Find and the
// engine's Lookup) giving the value of the first entry of the name.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "converter/core/INIFile.h"
#include "fuzz/MemoryFileSystem.h"
#include "fuzz/ReferenceLoad.h"

namespace {

void Compare(const INIArray& table, const std::vector<INIItem>& expected) {
  if (table.Count() != expected.size()) std::abort();
  const std::vector<INIArray::Entry> entries(table.begin(), table.end());
  if (entries.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& name = expected[i].Name;
    std::size_t first = 0;
    while (expected[first].Name != name) ++first;
    std::string_view value;
    if (!table.Lookup(name, HashName(name), value) || value != expected[first].Value)
      std::abort();
    if (entries[i].Name != name || entries[i].Value != expected[i].Value) std::abort();
    const std::optional<std::string_view> found = table.Find(name);
    if (!found || found->data() != entries[first].Value.data() || found->size() != entries[first].Value.size())
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const fuzzing::ReferenceTables expected = fuzzing::ReferenceLoad(file);
  for (std::size_t pieces : {std::size_t{16384}, size % 7 + 1}) {
    Tables tables;
    fuzzing::MemoryFileSystem fs;
    fs.files["Orvello.INI"] = file;
    fs.readSizes = {pieces};
    std::string error;
    try {
      LoadINIFile("Orvello.INI", tables, fs);
    } catch (const ENotValid& e) {
      error = e.what();
    }
    if (error != expected.error) std::abort();
    Compare(tables.Tags, expected.tags);
    Compare(tables.Symbols, expected.symbols);
    Compare(tables.SkipTags, expected.skipTags);
    Compare(tables.PreTags, expected.preTags);
  }
  return 0;
}
