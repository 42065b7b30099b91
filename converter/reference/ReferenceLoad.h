// The executable statement of the configuration file's rules: the loader
// written the plain way, the whole file in memory, cut into lines, each line
// trimmed, upper-cased and cut exactly as the rules of the file say, entries
// kept in vectors. Slow and obviously right; a fuzz target (ini_diff) holds
// the real loader to it: the same entries, the same error, the same lookups,
// whatever the sizes of the reads.
//
// For the tests and the fuzz targets only; the programs never include it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "platform/StrToInt.h"

namespace reference {

struct ReferenceTables {
  std::vector<INIItem> tags;
  std::vector<INIItem> symbols;
  std::vector<INIItem> skipTags;
  std::vector<INIItem> preTags;
  std::string error;  // "Invalid format of INI file" or empty
};

inline std::string ReferenceTrim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// The token before the first `sep`; `text` keeps what follows it.
inline std::string ReferenceCut(std::string& text, char sep) {
  std::size_t at = text.find(sep);
  std::string token = text.substr(0, at);
  text = at == std::string::npos ? std::string() : text.substr(at + 1);
  return token;
}

inline ReferenceTables ReferenceLoad(const std::string& file) {
  const std::string data = file.substr(0, file.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r') {
      line += data[i];
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (i + 1 < data.size() && data[i + 1] == '\n') ++i;
  }
  if (!line.empty()) lines.push_back(line);

  ReferenceTables tables;
  std::vector<INIItem>* current = nullptr;
  for (const std::string& raw : lines) {
    std::string rest = UpperText(ReferenceTrim(raw));
    std::string text = ReferenceCut(rest, ';');
    if (text.empty()) continue;
    if (text == "[TAGS]") {
      current = &tables.tags;
      continue;
    }
    if (text == "[SYMBOLS]") {
      current = &tables.symbols;
      continue;
    }
    if (text == "[SKIP]") {
      current = &tables.skipTags;
      continue;
    }
    if (text == "[PRE]") {
      current = &tables.preTags;
      continue;
    }
    if (current == nullptr) {
      tables.error = "Invalid format of INI file";
      break;
    }
    INIItem item;
    item.Name = ReferenceTrim(ReferenceCut(text, '='));
    while (!text.empty()) {
      std::int32_t number = 0;
      if (platform::TryStrToInt(ReferenceTrim(ReferenceCut(text, ',')), number) && number >= 0 &&
          number <= 255)
        item.Value += static_cast<char>(number);
    }
    current->push_back(item);
  }
  return tables;
}

}  // namespace reference
