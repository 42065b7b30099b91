// The entry lines a table keeps unread (INIArray::SetAside), and what
// answers a lookup among them: inside the table only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/INIArray.h"

struct INIArray::SetAsideLines {
  std::unique_ptr<char[]> block;
  std::vector<Stretch> lines;

  // Made at the first lookup (List): where the content of each of
  // `listedLines` lines begins (its first byte after blanks), in the order
  // of the lines, and that byte and the next upper-cased (firsts[i],
  // seconds[i]: looked through sixteen at a time for the lines that may name
  // a key); the longest line; the end of the last stretch.
  bool listed = false;
  std::size_t listedLines = 0;
  std::unique_ptr<std::uint32_t[]> starts;
  std::unique_ptr<unsigned char[]> firsts, seconds;
  std::size_t longestLine = 0;
  std::size_t dataEnd = 0;

  // The names looked up in the lines, and what was found; each value lives
  // as long as the table.
  struct Answer {
    std::string key;
    std::uint64_t hash = 0;  // the key's HashName, told apart first
    bool found = false;
    std::unique_ptr<char[]> value;  // ValueRoom bytes at least
    std::size_t size = 0;
  };
  std::vector<Answer> answers;

  // Makes the listing, once.
  void List();
  // Reads the first listed line that holds the entry named `key`
  // (upper-cased), as the loader reads it: true and its value when one does.
  bool FindLine(std::string_view key, std::string& value) const;
};
