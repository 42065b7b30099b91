// The lines a table keeps unread: read all at once, or looked through for
// one name at a time while a page names only a few.
#include "converter/core/SetAsideLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "converter/core/ByteVector.h"
#include "converter/core/EntryLine.h"
#include "converter/core/UpperCase.h"
#include "platform/TextRules.h"

namespace {

using platform::IsBlank;
using Stretch = INIArrayFiller::Stretch;

// Names looked up one by one in the lines set aside; the next one reads them
// all. Each costs a look through the listed lines' first bytes and, at every
// later lookup, a comparison of hashes; reading all the lines costs as much
// as some hundred names. Of the 1940 pages of the benchmark corpus, none asks
// for more than 13 names, and 57 for more than 8.
constexpr std::size_t kMostNamesAside = 16;

// Calls `f` with each CR of [p, end), in order.
template <class F>
void ForEachCR(const char* p, const char* end, F f) {
  for (; end - p >= 16; p += 16)
    for (unsigned crs = bytes16::Bits(bytes16::Eq(bytes16::Load(p), '\r')); crs != 0; crs &= crs - 1)
      f(p + std::countr_zero(crs));
  for (; p < end; ++p)
    if (*p == '\r') f(p);
}

// Calls `f(i)` for each i < n whose firsts[i] is `first` and, when `two`,
// whose seconds[i] is `second`, in order, until it returns true; true when
// it did.
template <typename F>
bool FirstWith(const unsigned char* firsts, const unsigned char* seconds, std::size_t n, unsigned char first,
               bool two, unsigned char second, F f) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    bytes16::Vec hits = bytes16::Eq(bytes16::Load(firsts + i), first);
    if (two) hits = bytes16::And(hits, bytes16::Eq(bytes16::Load(seconds + i), second));
    for (unsigned bits = bytes16::Bits(hits); bits != 0; bits &= bits - 1)
      if (f(i + static_cast<std::size_t>(std::countr_zero(bits)))) return true;
  }
  for (; i < n; ++i)
    if (firsts[i] == first && (!two || seconds[i] == second) && f(i)) return true;
  return false;
}

// Whether the listed line whose content begins at `at` may name `key`
// (upper-cased; its first byte matched already): told by the byte after the
// key's length, which must end a name (a blank, '=' or ';'), and by the
// key's bytes. Most lines that share a key's first bytes fail here.
bool MayName(const char* block, std::uint32_t at, std::size_t dataEnd, std::string_view key) {
  if (at + key.size() >= dataEnd) return true;  // the full reading tells
  const char* begin = block + at;
  const unsigned char after = static_cast<unsigned char>(begin[key.size()]);
  if (!(IsBlank(static_cast<char>(after)) || after == '=' || after == ';')) return false;
  std::size_t same = std::min<std::size_t>(key.size(), 1);
  while (same < key.size() && kUpperCase[static_cast<unsigned char>(begin[same])] == static_cast<unsigned char>(key[same])) ++same;
  return same == key.size();
}

// Whether the listed line whose content begins at `at` holds the entry
// named `key` (upper-cased), read as the loader reads it: true and its value
// when it does. Every listed line ends before `dataEnd`, with its CR.
bool ListedLineNames(const char* block, std::uint32_t at, std::size_t dataEnd, std::string_view key,
                     std::string& value) {
  const char* begin = block + at;
  const char* cr = static_cast<const char*>(std::memchr(begin, '\r', dataEnd - at));
  const char* end = cr != nullptr ? cr : block + dataEnd;
  // The name, as the loader takes it (`begin` is the line's first byte after blanks).
  const char* content = begin;
  LineContent(content, end);
  const char* equals;
  const char* nameEnd = NameEnd(content, end, equals);
  if (static_cast<std::size_t>(nameEnd - begin) != key.size()) return false;
  std::size_t i = 0;
  while (i < key.size() && kUpperCase[static_cast<unsigned char>(begin[i])] == static_cast<unsigned char>(key[i])) ++i;
  if (i != key.size()) return false;
  // The entry as the loader makes it, from a copy of the line.
  std::string line(begin, static_cast<std::size_t>((cr != nullptr ? cr : block + dataEnd) - begin));
  INIArray one;
  ReadEntryLines(one, line.data(), line.data() + line.size());
  if (one.Count() != 1) return false;  // never so: the name was found as the reading finds it
  value.assign((*one.begin()).Value);
  return true;
}

}  // namespace

void INIArray::SetAsideLines::List() {
  if (listed) return;
  // A line with content has a byte and its CR: at most half the bytes, and
  // one more in each stretch. Left uninitialised: what is not written costs
  // no memory.
  std::size_t most = 0;
  for (const Stretch& stretch : lines) most += (stretch.end - stretch.begin) / 2 + 1;
  starts.reset(new std::uint32_t[most]);
  firsts.reset(new unsigned char[most]);
  seconds.reset(new unsigned char[most]);
  const char* const data = block.get();
  std::size_t n = 0;
  std::size_t longest = 0;  // a local: the stores below cannot change it
  for (const Stretch& stretch : lines) {
    dataEnd = std::max(dataEnd, stretch.end);
    const char* lineStart = data + stretch.begin;
    auto line = [&](const char* lineEnd) {
      const std::size_t length = static_cast<std::size_t>(lineEnd - lineStart);
      longest = length > longest ? length : longest;
      // The LF of a CR LF is a blank of the next line here, which changes
      // nothing. Most lines begin right there with their content.
      const char* s = lineStart + (*lineStart == '\n');
      if (s < lineEnd && IsBlank(*s)) [[unlikely]] {
        while (s < lineEnd && IsBlank(*s)) ++s;
      }
      if (s < lineEnd) {
        starts[n] = static_cast<std::uint32_t>(s - data);
        // The second byte is the CR at the least.
        firsts[n] = kUpperCase[static_cast<unsigned char>(s[0])];
        seconds[n] = kUpperCase[static_cast<unsigned char>(s[1])];
        ++n;
      }
      lineStart = lineEnd + 1;
    };
    ForEachCR(lineStart, data + stretch.end, line);
    if (lineStart < data + stretch.end) line(data + stretch.end);
  }
  listedLines = n;
  longestLine = longest;
  listed = true;
}

bool INIArray::SetAsideLines::FindLine(std::string_view key, std::string& value) const {
  // The lines of a name begin with its first bytes; those of the empty name with '='.
  const unsigned char first = key.empty() ? '=' : static_cast<unsigned char>(key[0]);
  const bool two = key.size() >= 2;
  const unsigned char second = two ? static_cast<unsigned char>(key[1]) : 0;
  const char* const data = block.get();
  return FirstWith(firsts.get(), seconds.get(), listedLines, first, two, second, [&](std::size_t i) {
    return MayName(data, starts[i], dataEnd, key) && ListedLineNames(data, starts[i], dataEnd, key, value);
  });
}

void INIArray::SetAside(std::unique_ptr<char[]> block, std::vector<Stretch> lines) {
  ReadSetAside();
  if (lines.empty()) return;
  auto aside = std::make_unique<SetAsideLines>();
  aside->block = std::move(block);
  aside->lines = std::move(lines);
  setAside_ = std::move(aside);
}

void INIArray::ReadSetAsideLines() const {
  SetAsideLines& aside = *setAside_;
  // The lines are read into the table itself: a const method may change a
  // table while lines are set aside (see the class). No table with lines set
  // aside is const: only the loader sets them aside, in tables it fills.
  INIArray& self = const_cast<INIArray&>(*this);
  const std::size_t size = size_, count = count_, maxNameLength = maxNameLength_;
  try {
    for (const Stretch& lines : aside.lines) ReadEntryLines(self, aside.block.get() + lines.begin, aside.block.get() + lines.end);
  } catch (...) {
    // Nothing of a failed reading stays: the next look tries again.
    self.size_ = size;
    self.count_ = count;
    self.maxNameLength_ = maxNameLength;
    throw;
  }
  // The block goes before the index is made, which may then take its memory,
  // already touched. Should the index fail, the next look makes it (the
  // lines, gone, read as none).
  aside.block.reset();
  aside.lines = {};
  aside.starts.reset();
  aside.firsts.reset();
  aside.seconds.reset();
  aside.listed = false;
  aside.listedLines = 0;
  self.Index();
  // The answers given stay, with those of lines set aside before.
  if (self.answered_ == nullptr) {
    self.answered_ = std::move(self.setAside_);
  } else {
    for (SetAsideLines::Answer& answer : aside.answers) self.answered_->answers.push_back(std::move(answer));
    self.setAside_.reset();
  }
}

INIArray::SetAsideAnswer INIArray::LookupSetAside(std::string_view upperKey, std::uint64_t hash,
                                                 std::string_view& value) const {
  SetAsideLines& aside = *setAside_;
  for (const SetAsideLines::Answer& a : aside.answers) {
    if (a.hash != hash || a.key != upperKey) continue;
    if (a.found) value = std::string_view(a.value.get(), a.size);
    return a.found ? SetAsideAnswer::kFound : SetAsideAnswer::kNotFound;
  }
  // Entries before the lines set aside, or many names: all are read.
  if (count_ != 0 || aside.answers.size() >= kMostNamesAside) {
    ReadSetAsideLines();
    return SetAsideAnswer::kAllRead;
  }
  aside.List();
  std::string found;
  SetAsideLines::Answer a;
  a.key.assign(upperKey);
  a.hash = hash;
  a.found = aside.FindLine(upperKey, found);
  a.size = found.size();
  a.value.reset(new char[std::max(found.size(), ValueRoom)]());
  std::memcpy(a.value.get(), found.data(), found.size());
  if (a.found) value = std::string_view(a.value.get(), a.size);
  const SetAsideAnswer answer = a.found ? SetAsideAnswer::kFound : SetAsideAnswer::kNotFound;
  aside.answers.push_back(std::move(a));
  return answer;
}

std::size_t INIArray::NameLengthBound() const {
  if (setAside_ == nullptr) return maxNameLength_;
  setAside_->List();
  return std::max(maxNameLength_, setAside_->longestLine);
}
