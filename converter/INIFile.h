// The configuration file and the two replacement tables.
//
// The configuration names which tag and which character entity becomes which
// bytes. It has a section "[TAGS]" and a section "[SYMBOLS]"; each entry line is
// NAME = byte, byte, ... (decimal, or hexadecimal after "$", "X" or "0X"), with
// ";" starting a comment. Lines end at CR (CR LF counts once); a LF alone is an
// ordinary byte; byte 26 ends the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/ENotValid.h"
#include "platform/FileSystem.h"

// The one upper-casing of the converter: a-z and the Windows-1251 small
// Cyrillic letters (0xE0-0xFF, 0xB8) become capitals; every other byte stays.
char UpperChar(char c);
std::string UpperText(std::string_view text);

// One replacement entry: an upper-cased, trimmed name and the bytes it becomes.
struct INIItem {
  std::string Name;
  std::string Value;
};

// The entries of one table in file order, duplicates included. Lookups go
// through an index of the first entry of each name, so they cost the same
// whatever the size of the table and still return what a scan from the first
// entry would.
class INIArray {
 public:
  void Add(INIItem item);
  void Clear();

  std::size_t Count() const { return items_.size(); }
  const INIItem& operator[](std::size_t i) const { return items_[i]; }
  std::vector<INIItem>::const_iterator begin() const { return items_.begin(); }
  std::vector<INIItem>::const_iterator end() const { return items_.end(); }

  // The value of the first entry whose Name equals `upperKey` byte for byte,
  // or nullptr. The key must already be upper-cased.
  const std::string* Find(std::string_view upperKey) const;

  // The length of the longest Name in the table (0 for an empty table). A key
  // longer than this cannot match.
  std::size_t MaxNameLength() const { return maxNameLength_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<INIItem> items_;
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> first_;
  std::size_t maxNameLength_ = 0;
};

// The two tables of the process, filled by LoadINIFile and only read afterwards.
extern INIArray Tags;
extern INIArray Symbols;

// Appends the entries of the configuration file at `path` (trimmed of bytes 0
// to 32 at both ends) to Tags and Symbols. Raises ENotValid with one of:
//   ".INI file does not exists!"   no such file (a folder does not count)
//   "Can't open .INI file!"        the file cannot be opened for reading
//   "Can't read .INI file!"        reading fails
//   "Invalid format of INI file"   an entry line before the first header
//   "Can't close .INI file!"       closing fails after everything else worked
// The first failure stops the reading; entries added before it stay.
void LoadINIFile(const std::string& path,
                 platform::FileSystem& fs = platform::RealFileSystem());
