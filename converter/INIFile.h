// The configuration file and the two replacement tables.
//
// The configuration names which tag and which character entity becomes which
// bytes. It has a section "[TAGS]" and a section "[SYMBOLS]", and may have
// "[SKIP]" (elements whose content is dropped) and "[PRE]" (elements whose
// line breaks are kept); each entry line is
// NAME = byte, byte, ... (decimal, or hexadecimal after "$", "X" or "0X"), with
// ";" starting a comment. Lines end at CR (CR LF counts once); a LF alone is an
// ordinary byte; byte 26 ends the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/ENotValid.h"
#include "converter/NameHash.h"
#include "platform/FileSystem.h"

// The one upper-casing of the converter: a-z and the Windows-1251 small
// Cyrillic letters (0xE0-0xFF, 0xB8) become capitals; every other byte stays.
namespace ini_detail {
// Small letters and their capitals, matched by place: a-z, then the 33
// Russian letters of Windows-1251 in alphabet order (0xB8 between 0xE5 and 0xE6).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 0x61; c <= 0x7A; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  t[0xB8] = 0xA8;
  return t;
}
}  // namespace ini_detail

// UpperChar as a table, for loops that upper-case byte by byte.
inline constexpr std::array<unsigned char, 256> kUpperCase = ini_detail::MakeUpperTable();

inline char UpperChar(char c) { return static_cast<char>(kUpperCase[static_cast<unsigned char>(c)]); }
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
  const std::string* Find(std::string_view upperKey) const { return Find(upperKey, HashName(upperKey)); }
  // The same with the key's HashName (converter/NameHash.h), for callers
  // that hash while they read.
  const std::string* Find(std::string_view upperKey, std::uint64_t hash) const;

  // The length of the longest Name in the table (0 for an empty table). A key
  // longer than this cannot match.
  std::size_t MaxNameLength() const { return maxNameLength_; }

 private:
  std::size_t SlotOf(std::uint64_t hash) const { return (hash ^ (hash >> 29)) & (slots_.size() - 1); }
  void Rehash(std::size_t slotCount);

  std::vector<INIItem> items_;
  // Open addressing: 1 + the index of the first entry of a name, 0 for none.
  std::vector<std::uint32_t> slots_;
  std::vector<std::uint64_t> hashes_;  // HashName of each entry's Name
  std::size_t names_ = 0;              // distinct names in slots_
  std::size_t maxNameLength_ = 0;
};

inline const std::string* INIArray::Find(std::string_view upperKey, std::uint64_t hash) const {
  if (upperKey.size() > maxNameLength_ || slots_.empty()) return nullptr;
  for (std::size_t slot = SlotOf(hash);; slot = (slot + 1) & (slots_.size() - 1)) {
    std::uint32_t entry = slots_[slot];
    if (entry == 0) return nullptr;
    if (hashes_[entry - 1] == hash && items_[entry - 1].Name == upperKey) return &items_[entry - 1].Value;
  }
}

// The tables of the process, filled by LoadINIFile and only read afterwards.
extern INIArray Tags;
extern INIArray Symbols;
// The optional sections: tags whose element content the scan drops ("[SKIP]",
// values unused), and tags whose element keeps its line breaks as the entry's
// bytes ("[PRE]"). Both stay empty for a file without those sections.
extern INIArray SkipTags;
extern INIArray PreTags;

// Appends the entries of the configuration file at `path` (trimmed of bytes 0
// to 32 at both ends) to Tags, Symbols, SkipTags and PreTags, each entry line
// to the table of the last header above it. Raises ENotValid with one of:
//   ".INI file does not exists!"   no such file (a folder does not count)
//   "Can't open .INI file!"        the file cannot be opened for reading
//   "Can't read .INI file!"        reading fails
//   "Invalid format of INI file"   an entry line before the first header
//   "Can't close .INI file!"       closing fails after everything else worked
// The first failure stops the reading; entries added before it stay.
void LoadINIFile(const std::string& path, platform::FileSystem& fs);
