// How the loader reads one line of the configuration file: its content, and
// the entry that a line of a table's section makes. Inside the loader only
// (INIFile.cpp, the lines set aside); the file's format is told in INIFile.h.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "converter/core/INIArray.h"
#include "platform/TextRules.h"

// What counts of a line: trimmed, then cut at its comment.
template <class Char>
void LineContent(Char*& begin, Char*& end) {
  while (begin < end && platform::IsBlank(*begin)) ++begin;
  while (end > begin && platform::IsBlank(end[-1])) --end;
  // The comment goes; nothing is trimmed after this cut.
  if (const void* semicolon = std::memchr(begin, ';', static_cast<std::size_t>(end - begin)))
    end = static_cast<Char*>(const_cast<void*>(semicolon));
}

// Where the name of an entry line's content [begin, end) ends: at its first
// '=' (`equals`, nullptr for none) or the end, trimmed.
template <class Char>
Char* NameEnd(Char* begin, Char* end, Char*& equals) {
  equals = static_cast<Char*>(const_cast<void*>(std::memchr(begin, '=', static_cast<std::size_t>(end - begin))));
  Char* nameEnd = equals != nullptr ? equals : end;
  while (nameEnd > begin && platform::IsBlank(nameEnd[-1])) --nameEnd;
  return nameEnd;
}

// Appends to `table` the entry of the line content [begin, end) (as
// LineContent leaves it, not empty): NAME = byte, byte, ... The line is
// worked on in place: the name upper-cased, the value bytes written over
// the value text they come from.
void ReadEntry(INIArray& table, char* begin, char* end);

// Reads the whole entry lines in [begin, end) into `table`, each ended by its
// CR or CR LF but perhaps the last, none of them a header.
void ReadEntryLines(INIArray& table, char* begin, char* end);

// The loader's way into a table: adding without reading the lines set aside
// first, which is right while the loader keeps each table's lines in order.
class INIArrayFiller {
 public:
  using Stretch = INIArray::Stretch;
  static void Append(INIArray& table, std::string_view name, std::string_view value) {
    table.AppendRecord(name, value);
  }
  static void SetAside(INIArray& table, std::unique_ptr<char[]> block, std::vector<Stretch> lines) {
    table.SetAside(std::move(block), std::move(lines));
  }
};
