// A table's records and their index.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "converter/core/INIArray.h"

namespace {

// The index must answer exactly what a scan from the first entry answers.
TEST(INIArray, FindAgreesWithAScanFromTheFirstEntry) {
  std::mt19937 rng(7);
  INIArray table;
  std::vector<INIItem> all;
  for (int i = 0; i < 3000; ++i) {
    std::string name(rng() % 4, 'A');
    for (char& ch : name) ch = static_cast<char>('A' + rng() % 3);
    INIItem item{name, std::to_string(i)};
    all.push_back(item);
    table.Add(item);
  }
  ASSERT_EQ(table.Count(), all.size());
  for (int len = 0; len <= 5; ++len) {
    for (int k = 0; k < 30; ++k) {
      std::string key(static_cast<std::size_t>(len), 'A');
      for (char& ch : key) ch = static_cast<char>('A' + rng() % 4);
      const std::string* expected = nullptr;
      for (const INIItem& item : all)
        if (item.Name == key) {
          expected = &item.Value;
          break;
        }
      const std::optional<std::string_view> found = table.Find(key);
      ASSERT_EQ(!found, expected == nullptr) << key;
      if (found) {
        EXPECT_EQ(*found, *expected) << key;
      }
    }
  }
  EXPECT_EQ(table.MaxNameLength(), 3u);
}

}  // namespace
