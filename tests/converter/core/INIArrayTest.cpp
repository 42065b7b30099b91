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

// AppendShort writes the record Append writes, for every length it takes,
// whatever bytes lie after the name and the value in their sources; and
// falls back to Append where the block has no room left for a whole copy.
TEST(INIArray, AppendShortMakesTheRecordsOfAppend) {
  INIArray quick, plain;
  quick.Reserve(200);  // some records by the copies, the rest after a grow
  for (std::size_t n = 0; n <= 32; ++n) {
    for (std::size_t v = 0; v <= 16; v += 4) {
      std::string name(32 + 8, '#'), value(16 + 8, '\xFF');
      for (std::size_t i = 0; i < n; ++i) name[i] = static_cast<char>('A' + (i + v) % 26);
      for (std::size_t i = 0; i < v; ++i) value[i] = static_cast<char>(i + n);
      quick.AppendShort(std::string_view(name.data(), n), std::string_view(value.data(), v));
      plain.Append(std::string_view(name.data(), n), std::string_view(value.data(), v));
    }
  }
  quick.Index();
  plain.Index();
  ASSERT_EQ(quick.Count(), plain.Count());
  EXPECT_EQ(quick.MaxNameLength(), 32u);
  auto q = quick.begin();
  for (const INIArray::Entry entry : plain) {
    const INIArray::Entry got = *q++;
    EXPECT_EQ(got.Name, entry.Name);
    EXPECT_EQ(got.Value, entry.Value) << entry.Name;
    EXPECT_EQ(quick.Find(entry.Name), plain.Find(entry.Name)) << entry.Name;
  }
  EXPECT_TRUE(q == quick.end());
}

}  // namespace
