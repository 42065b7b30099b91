// Cost of one table lookup with 3 entries and with 3000: the index makes it
// the same. Prints nanoseconds per lookup; asserts nothing.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/INIFile.h"

namespace {

double NanosPerLookup(std::size_t entries) {
  INIArray table;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < entries; ++i) {
    std::string name = "N";
    name += std::to_string(i * 7919 % 100003);
    table.Add({name, "x"});
    keys.push_back(name);
  }
  keys.push_back("MISSING");
  keys.push_back("ANOTHER");
  const int rounds = 2000000;
  std::size_t found = 0;
  auto t0 = std::chrono::steady_clock::now();
  std::vector<std::uint64_t> hashes;
  for (const std::string& key : keys) hashes.push_back(HashName(key));
  std::string_view value;
  for (int i = 0; i < rounds; ++i) {
    // The engine's lookup: the key upper-cased and hashed as it was read.
    std::size_t k = static_cast<std::size_t>(i) % keys.size();
    found += table.Lookup(keys[k], hashes[k], value);
  }
  auto t1 = std::chrono::steady_clock::now();
  if (found == 0) std::puts("");  // keeps the loop from being optimised away
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / rounds;
}

}  // namespace

int main() {
  for (std::size_t n : {3, 30, 300, 3000, 30000})
    std::printf("%6zu entries: %6.1f ns per lookup\n", n, NanosPerLookup(n));
  return 0;
}
