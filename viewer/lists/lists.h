// Brisvane's item data: the list entries, the fixed tables they live in, the
// readers of the two list files and the three rules the viewer window applies.
//
// Texts are bytes in the ANSI code page and are never decoded here. No Qt here.
//
// "menu_items.txt" holds one item a line: page file name, ";", short
// description. "drop_down_items.txt" holds one category a line. A line ends at
// LF; a CR directly before the LF belongs to the line end (a CR anywhere else
// is a byte of the text). A line holds at most 127 bytes: a longer one ends the
// load of its file, and the lines before it stay loaded. A file that cannot be
// read (a folder of that name, a read error part-way) ends its load the same
// way, without a word.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "viewer/lists/TObject.h"

// One list entry. Entries are never copied or moved: they stay in their table
// for the whole run and are referred to by index, or by address from a row.
class my : public TObject {
 public:
  my() = default;

  std::string Text;      // menu: the short description; drop-down: the category
  std::string FileName;  // menu: the page file inside the data folder; drop-down: empty
};

// Capacities of the tables: the largest lists the viewer takes.
inline constexpr int kMenuEntryCapacity = 20000;
inline constexpr int kDropDownEntryCapacity = 1000;
inline constexpr int kFilterMapCapacity = 20000;

// The longest line the readers take, in bytes before the line end; lines go
// through buffers of this size plus the terminator.
inline constexpr int kMaxLineBytes = 127;

// Entries 0 .. MenuEntryCount - 1 are the loaded menu items; the rest keep
// their empty texts.
extern my MenuEntries[kMenuEntryCapacity];
// Entries from 0 on hold the categories of the last drop-down load.
extern my DropDownEntries[kDropDownEntryCapacity];
// Row r of the filtered list shows MenuEntries[FilterMap[r]]. All 0 at start.
extern std::int32_t FilterMap[kFilterMapCapacity];
// The number of filled menu entries: the index of the next free one. Only grows.
extern std::int32_t MenuEntryCount;

// Reads menu lines from `source` into MenuEntries[MenuEntryCount] onward, one
// entry a line, adding 1 to MenuEntryCount for each. A line is split at its
// first ";": FileName before it, Text after it; a line without ";" is all
// FileName, with an empty Text. Stops at the end of the input, at the first
// line longer than 127 bytes (leaving `source` failed), at a read error
// (leaving `source` bad; the lines before it stay loaded, the line it cuts is
// dropped, nothing is thrown), or when the table is full. A stream that could
// not be opened yields nothing. Returns the number of entries stored.
int LoadMenuEntries(std::istream& source);

// Reads category lines from `source` into DropDownEntries from index 0 on
// (every call starts at 0); the whole line is the Text. Stops like
// LoadMenuEntries. Returns the number of entries stored.
int LoadDropDownEntries(std::istream& source);

// True when both texts have the same bytes: case-sensitive, nothing trimmed;
// two empty texts match.
bool MatchesCategory(const std::string& rowText, const std::string& category);

// The label of the n-th row of the filtered list (n from 1): "<n> - <text>".
// Built whole, however long the text.
std::string FilteredRowLabel(int n, const std::string& text);

// The page of an item: the data folder "C:\Data\Brisvane\" followed by
// `fileName` as it is; an empty name gives the folder itself.
std::string PagePath(const std::string& fileName);

// Puts the tables back as they are at start: every entry's texts empty,
// MenuEntryCount 0, FilterMap all 0. The program never calls this (its tables
// are filled once per run); tests and benchmarks do, between runs.
void ResetItemTables();
