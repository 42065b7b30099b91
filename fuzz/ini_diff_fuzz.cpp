// Fuzz target: the configuration loader against the plain version in
// converter/reference/ReferenceLoad.h, on any bytes read in pieces of any
// size: the same entries in the same order, the same error, and every lookup
// (Find and the engine's Lookup) giving the value of the first entry of the
// name.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/core/INIFile.h"
#include "fuzz/MemoryFileSystem.h"
#include "converter/reference/ReferenceLoad.h"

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

// The value of the first entry named `name`, or nothing.
const std::string* FirstValue(const std::vector<INIItem>& items, const std::string& name) {
  for (const INIItem& item : items)
    if (item.Name == name) return &item.Value;
  return nullptr;
}

// Lookups before anything else looks at the table, while its lines may be
// set aside: each answer as the reference's, and each value still the same
// once the table is read whole.
void LookUpFirst(const INIArray& table, const std::vector<INIItem>& expected) {
  std::vector<std::string> keys;
  for (const INIItem& item : expected) {
    keys.push_back(item.Name);
    keys.push_back(item.Name + "X");
    if (!item.Name.empty()) keys.push_back(item.Name.substr(1));
    if (keys.size() > 24) break;
  }
  std::vector<std::pair<std::string_view, const std::string*>> answers;
  for (const std::string& key : keys) {
    std::string_view value;
    const bool found = table.Lookup(key, HashName(key), value);
    const std::string* first = FirstValue(expected, key);
    if (found != (first != nullptr) || (found && value != *first)) std::abort();
    if (found) answers.emplace_back(value, first);
  }
  Compare(table, expected);
  for (const auto& [value, first] : answers)
    if (value != *first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  const reference::ReferenceTables expected = reference::ReferenceLoad(file);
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
    if (pieces == 16384)
      LookUpFirst(tables.Symbols, expected.symbols);
    else
      Compare(tables.Symbols, expected.symbols);
    Compare(tables.SkipTags, expected.skipTags);
    Compare(tables.PreTags, expected.preTags);
  }
  return 0;
}
