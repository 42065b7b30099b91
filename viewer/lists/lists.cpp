#include "viewer/lists/lists.h"

#include <cstring>

// MenuEntries is defined before DropDownEntries, so DropDownEntries is
// destroyed first when the program ends, each table from its last entry to its
// first.
my MenuEntries[kMenuEntryCapacity];
my DropDownEntries[kDropDownEntryCapacity];
std::int32_t FilterMap[kFilterMapCapacity] = {};
std::int32_t MenuEntryCount = 0;

namespace {

constexpr char kDataFolder[] = "C:\\Data\\Brisvane\\";

// One line of a list file, in a fixed buffer: lines are short, and a load
// must allocate nothing but the entries' texts.
struct Line {
  char bytes[kMaxLineBytes + 1];
  std::size_t size = 0;
};

// Reads the next line of `in` into `line`, without its line end. Returns false
// at the end of the input, and when the line is longer than kMaxLineBytes; the
// latter leaves the stream failed, so the load ends there. A read error leaves
// this function as the buffer's exception.
bool ReadLineBytes(std::istream& in, std::streambuf& buffer, Line& line) {
  using Traits = std::char_traits<char>;
  line.size = 0;
  for (;;) {
    const int c = buffer.sbumpc();
    if (c == Traits::eof()) {
      in.setstate(line.size == 0 ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
      return line.size != 0;
    }
    if (c == '\n') return true;
    // CR LF ends a line as LF does; a CR before anything else is text.
    if (c == '\r' && buffer.sgetc() == '\n') {
      buffer.sbumpc();
      return true;
    }
    if (line.size == static_cast<std::size_t>(kMaxLineBytes)) {
      in.setstate(std::ios::failbit);
      return false;
    }
    line.bytes[line.size++] = static_cast<char>(c);
  }
}

// ReadLineBytes, with a read error ending the lines as the end of the input
// does: the stream is left bad, the lines before the error stay loaded and the
// line it cut short is dropped. A file stream reports the error by throwing
// from its buffer (a folder, which Linux opens as a stream; a device or a
// /proc file that fails part-way); the stream's own reads catch it the same way.
bool ReadLine(std::istream& in, std::streambuf& buffer, Line& line) {
  try {
    return ReadLineBytes(in, buffer, line);
  } catch (...) {
    if (in.exceptions() & std::ios::badbit) throw;  // the caller asked for it
    in.setstate(std::ios::badbit);
    line.size = 0;
    return false;
  }
}

// The stream's buffer when there is anything to read from it: a stream whose
// opening failed yields no lines.
std::streambuf* Readable(std::istream& source) {
  if (!source.good()) return nullptr;
  return source.rdbuf();
}

}  // namespace

int LoadMenuEntries(std::istream& source) {
  std::streambuf* buffer = Readable(source);
  if (buffer == nullptr) return 0;
  int stored = 0;
  Line line;
  while (MenuEntryCount < kMenuEntryCapacity && ReadLine(source, *buffer, line)) {
    my& entry = MenuEntries[MenuEntryCount];
    const char* split = static_cast<const char*>(std::memchr(line.bytes, ';', line.size));
    if (split == nullptr) {
      entry.FileName.assign(line.bytes, line.size);
      entry.Text.clear();
    } else {
      const std::size_t nameSize = static_cast<std::size_t>(split - line.bytes);
      entry.FileName.assign(line.bytes, nameSize);
      entry.Text.assign(split + 1, line.size - nameSize - 1);
    }
    ++MenuEntryCount;
    ++stored;
  }
  return stored;
}

int LoadDropDownEntries(std::istream& source) {
  std::streambuf* buffer = Readable(source);
  if (buffer == nullptr) return 0;
  int position = 0;
  Line line;
  while (position < kDropDownEntryCapacity && ReadLine(source, *buffer, line)) {
    DropDownEntries[position].Text.assign(line.bytes, line.size);
    ++position;
  }
  return position;
}

bool MatchesCategory(const std::string& rowText, const std::string& category) {
  return rowText == category;
}

std::string FilteredRowLabel(int n, const std::string& text) {
  std::string label = std::to_string(n);
  label.reserve(label.size() + 3 + text.size());
  label += " - ";
  label += text;
  return label;
}

std::string PagePath(const std::string& fileName) { return kDataFolder + fileName; }

void ResetItemTables() {
  for (my& entry : MenuEntries) {
    entry.Text.clear();
    entry.FileName.clear();
  }
  for (my& entry : DropDownEntries) {
    entry.Text.clear();
    entry.FileName.clear();
  }
  std::memset(FilterMap, 0, sizeof FilterMap);
  MenuEntryCount = 0;
}
