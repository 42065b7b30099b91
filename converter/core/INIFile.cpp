#include "converter/core/INIFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <mutex>
#include <stdexcept>

// Entry lines that fit in 32 bytes are read by SSE2 (always there on x86-64);
// ORV_PORTABLE_SCAN builds the line-at-a-time path alone, which tests hold to
// the same results.
#if defined(__SSE2__) && !defined(ORV_PORTABLE_SCAN)
#define ORV_INI_SSE2 1
#include <emmintrin.h>
#endif

#include "platform/StrToInt.h"
#include "platform/TextRules.h"

namespace {

using platform::IsBlank;

std::string_view Trim(std::string_view s) { return platform::TrimBlanks(s); }

}  // namespace


namespace {

// A length takes at most this many bytes in a record.
constexpr std::size_t kMostLengthBytes = (sizeof(std::size_t) * 8 + 6) / 7;

char* PutLength(char* p, std::size_t n) {
  while (n >= 0x80) {
    *p++ = static_cast<char>(0x80 | (n & 0x7F));
    n >>= 7;
  }
  *p++ = static_cast<char>(n);
  return p;
}

}  // namespace

struct INIArray::SetAsideLines {
  std::unique_ptr<char[]> block;
  std::vector<Stretch> lines;
  std::mutex reading;
  std::atomic<bool> read{false};

  // Made at the first lookup, under the lock: where the content of each of
  // `listedLines` lines begins (its first byte after blanks), in the order
  // of the lines, and that byte and the next upper-cased (heads[i], the
  // first in the low byte, of starts[i]: looked through eight at a time for
  // the lines that may name a key); the longest line; the end of the last
  // stretch.
  bool listed = false;
  std::size_t listedLines = 0;
  std::unique_ptr<std::uint32_t[]> starts;
  std::unique_ptr<std::uint16_t[]> heads;
  std::size_t longestLine = 0;
  std::size_t dataEnd = 0;

  // The names looked up in the lines, and what was found. A list of them,
  // once published in `answers`, never changes, so that a lookup reads it
  // without the lock; every list and answer lives as long as the table.
  struct Answer {
    std::string key;
    std::uint64_t hash = 0;  // the key's HashName, told apart first
    bool found = false;
    std::unique_ptr<char[]> value;  // ValueRoom bytes at least
    std::size_t size = 0;
  };
  using Answers = std::vector<const Answer*>;
  std::vector<std::unique_ptr<Answer>> given;
  std::vector<std::unique_ptr<Answers>> lists;
  std::atomic<const Answers*> answers{nullptr};

  // Makes `starts`, `longestLine` and `dataEnd`, once; under the lock.
  void List();
};

namespace {
// Names looked up one by one in the lines set aside; the next one reads them
// all. Each costs a look through the listed lines' first bytes and, at every
// later lookup, a comparison of hashes; reading all the lines costs as much
// as some hundred names. Of the 1940 pages of the benchmark corpus, none asks
// for more than 13 names, and 57 for more than 8.
constexpr std::size_t kMostNamesAside = 16;
}  // namespace

INIArray::INIArray() = default;
INIArray::~INIArray() = default;
INIArray::INIArray(INIArray&& other) noexcept = default;
INIArray& INIArray::operator=(INIArray&& other) noexcept = default;

bool INIArray::HasUnreadLines() const {
  return setAside_ != nullptr && !setAside_->read.load(std::memory_order_acquire);
}

void INIArray::SetAside(std::unique_ptr<char[]> block, std::vector<Stretch> lines) {
  ReadSetAside();
  if (lines.empty()) return;
  auto aside = std::make_unique<SetAsideLines>();
  aside->block = std::move(block);
  aside->lines = std::move(lines);
  setAside_ = std::move(aside);
}

void INIArray::AppendRecord(std::string_view name, std::string_view value) {
  const std::size_t most = name.size() + value.size() + 2 * kMostLengthBytes;
  // The index holds record offsets in 32 bits.
  if (most >= std::numeric_limits<std::uint32_t>::max() - size_)
    throw std::length_error("configuration table too large");
  if (capacity_ - size_ < most) Reserve(std::max(most, capacity_));
  char* p = PutLength(bytes_.get() + size_, name.size());
  std::memcpy(p, name.data(), name.size());
  p = PutLength(p + name.size(), value.size());
  std::memcpy(p, value.data(), value.size());
  size_ = static_cast<std::size_t>(p + value.size() - bytes_.get());
  ++count_;
  if (name.size() > maxNameLength_) maxNameLength_ = name.size();
}

void INIArray::Reserve(std::size_t bytes) {
  if (capacity_ - size_ >= bytes) return;
  // Left uninitialised: room that is never written costs no memory. A few
  // bytes more, so that names and values can be read a whole word at a time.
  std::unique_ptr<char[]> grown(new char[size_ + bytes + kHashRoom]);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  capacity_ = size_ + bytes;
}

void INIArray::Index() {
  if (indexed_ == size_) return;
  // Size the index once for every record not indexed yet, then add them in
  // order: a later entry of a name already indexed is listed but never found.
  std::size_t most = names_ + (count_ - indexedCount_);
  std::size_t slotCount = slots_.size();
  while (slotCount < 2 * most + 2) slotCount *= 2;
  if (slotCount != slots_.size()) {
    std::vector<std::uint32_t> grown(slotCount, 0);
    for (std::uint32_t at : slots_) {
      if (at == 0) continue;
      std::size_t slot = SlotOf(RecordHash(Record(bytes_.get(), at - 1).name), slotCount - 1);
      while (grown[slot] != 0) slot = (slot + 1) & (slotCount - 1);
      grown[slot] = at;
    }
    slots_.swap(grown);
  }
  const std::size_t mask = slotCount - 1;
  while (indexed_ < size_) {
    RecordView record = Record(bytes_.get(), indexed_);
    std::size_t slot = SlotOf(RecordHash(record.name), mask);
    for (;; slot = (slot + 1) & mask) {
      std::uint32_t at = slots_[slot];
      if (at == 0) {
        slots_[slot] = static_cast<std::uint32_t>(indexed_ + 1);
        ++names_;
        break;
      }
      if (Record(bytes_.get(), at - 1).name == record.name) break;
    }
    indexed_ = record.next;
    ++indexedCount_;
  }
}

bool INIArray::Lookup(std::string_view upperKey, std::uint64_t hash, std::string_view& value) const {
  // (Lines set aside may hold longer names.)
  if (setAside_ == nullptr && upperKey.size() > maxNameLength_) return false;
  std::string padded(upperKey);
  padded.append(8, '\0');
  return LookupPadded(std::string_view(padded.data(), upperKey.size()), hash, value);
}

namespace {
// Reads the whole entry lines in [begin, end) into `table`, as the loader
// reads them (below).
void ReadEntryLines(INIArray& table, char* begin, char* end);
}  // namespace

void INIArray::ReadSetAsideLines() const {
  SetAsideLines& aside = *setAside_;
  if (aside.read.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(aside.reading);
  ReadSetAsideLocked(aside);
}

void INIArray::ReadSetAsideLocked(SetAsideLines& aside) const {
  if (aside.read.load(std::memory_order_relaxed)) return;
  // The table changes under the lock, once, before any reader that got here
  // goes on; none reads it before that (each comes through here first). No
  // table with lines set aside is const: only the loader sets them aside.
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
  // already touched. Should the index fail, the next look makes it.
  aside.block.reset();
  aside.lines = {};
  aside.starts.reset();
  aside.heads.reset();
  self.Index();
  aside.read.store(true, std::memory_order_release);
}

std::optional<std::string_view> INIArray::Find(std::string_view upperKey) const {
  std::string_view value;
  if (!Lookup(upperKey, HashName(upperKey), value)) return std::nullopt;
  return value;
}

namespace {

// The section headers and the table each one selects. A header is a whole
// line, trimmed, then cut at its comment (not trimmed again), compared without
// letter case.
struct Section {
  std::string_view header;
  INIArray Tables::*table;
};
const Section kSections[] = {
    {"[TAGS]", &Tables::Tags},
    {"[SYMBOLS]", &Tables::Symbols},
    {"[SKIP]", &Tables::SkipTags},
    {"[PRE]", &Tables::PreTags},
};

// The section that the header `line` selects, or nullptr when it is no header.
const Section* SectionOf(std::string_view line) {
  for (const Section& section : kSections) {
    if (line.size() != section.header.size()) continue;
    std::size_t i = 0;
    while (i < line.size() && UpperChar(line[i]) == section.header[i]) ++i;
    if (i == line.size()) return &section;
  }
  return nullptr;
}

// What counts of a line: trimmed, then cut at its comment.
template <class Char>
void LineContent(Char*& begin, Char*& end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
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
  while (nameEnd > begin && IsBlank(nameEnd[-1])) --nameEnd;
  return nameEnd;
}

// The section that the line [begin, end) heads, or nullptr.
const Section* HeaderOf(char* begin, char* end) {
  LineContent(begin, end);
  if (begin == end || *begin != '[') return nullptr;
  return SectionOf(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

// The byte a value token stands for, or -1 when the token is dropped (no
// number, or outside 0 to 255). The token is trimmed and not upper-cased:
// TryStrToInt reads "x" and the hexadecimal digits "a" to "f" as their
// capitals, and upper-casing turns no other byte into one it accepts, so the
// result is that of the upper-cased token.
int ValueByte(const char* token, std::size_t n) {
  // The common case first: up to three decimal digits.
  if (n - 1 < 3) {
    int v = 0;
    std::size_t i = 0;
    for (; i < n && token[i] >= '0' && token[i] <= '9'; ++i) v = v * 10 + (token[i] - '0');
    if (i == n) return v <= 255 ? v : -1;
  }
  std::int32_t number = 0;
  if (platform::TryStrToInt(std::string_view(token, n), number) && number >= 0 && number <= 255)
    return number;
  return -1;
}

}  // namespace

// The loader's way into a table: adding without reading the lines set aside
// first, which is right while the loader keeps each table's lines in order.
class INIArrayFiller {
 public:
  using Stretch = INIArray::Stretch;
  static void Append(INIArray& table, std::string_view name, std::string_view value) {
    table.AppendRecord(name, value);
  }
  static void AppendShort(INIArray& table, std::string_view name, std::string_view value) {
    table.AppendShortRecord(name, value);
  }
  static void SetAside(INIArray& table, std::unique_ptr<char[]> block, std::vector<Stretch> lines) {
    table.SetAside(std::move(block), std::move(lines));
  }
  static void ReadSetAside(INIArray& table) { table.ReadSetAside(); }
};

namespace {

// Reads the configuration file into the tables, one line at a time in the
// order of the file. A line is taken where it lies in the read buffer and
// worked on in place there (the name upper-cased, the value bytes written over
// the value text they come from); only a line that runs past the end of a
// block is copied first. The file is read exactly when the line at hand needs
// more bytes: a line whose CR ends a block waits for the next block, which
// tells whether a LF belongs to its line end.
//
// The lines of the character entities' table are not read but set aside
// (INIArray::SetAside), in the block where they lie: a run that meets no
// entity never reads them. They stay in the block until a further block is
// read, or a line of that table has to be read now (the rest of a block);
// they are read then, before it, so that the table keeps the file's order.
class EntryReader {
 public:
  EntryReader(platform::InputFile& file, Tables& tables)
      : file_(&file), tables_(&tables), setAsideTable_(&tables.Symbols), unread_(file.SizeHint()),
        buf_(new char[kBlockSize + kQuickSlack]) {
    // Lines set aside by an earlier load come before this one's.
    for (const Section& section : kSections) INIArrayFiller::ReadSetAside(tables.*section.table);
  }
  // Reads lines set aside into `table`.
  explicit EntryReader(INIArray& table) : current_(&table) {}

  // Gives the lines still set aside to their table, with the block that
  // holds them. After the last line, or after a failure.
  void HandOver() {
    if (setAside_.empty()) return;
    INIArrayFiller::SetAside(*setAsideTable_, std::move(buf_), std::move(setAside_));
    setAside_.clear();
  }

  // Reads the whole lines in [p, end), each ended by its CR or CR LF but
  // perhaps the last; QuickSlack bytes after `end` may be read.
  void WholeLines(char* p, char* end) {
    while (p < end) {
#ifdef ORV_INI_SSE2
      p = QuickLines(p, end);
      if (p >= end) break;
#endif
      char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
      char* lineEnd = cr != nullptr ? cr : end;
      char* next = cr == nullptr ? end : cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
      Line(p, lineEnd);
      p = next;
    }
  }

  void Run() {
    bool waiting = false;  // carry_ holds a line whose CR ended the last block
    for (;;) {
      std::size_t count = Fill();
      char* p = buf_.get();
      char* end = p + count;
      rest_ = unread_ + count;
      if (waiting) {
        waiting = false;
        if (p < end && *p == '\n') ++p;
        Line(carry_.data(), carry_.data() + carry_.size());
        carry_.clear();
      }
      if (count == 0) {  // the end of the data; the last line needs no line end
        if (!carry_.empty()) Line(carry_.data(), carry_.data() + carry_.size());
        return;
      }
      if (!carry_.empty()) {  // the rest of a line begun in an earlier block
        char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (cr == nullptr) {
          carry_.append(p, end);
          continue;
        }
        carry_.append(p, cr);
        p = cr + 1;
        if (p == end) {
          waiting = true;
          continue;
        }
        if (*p == '\n') ++p;
        rest_ = unread_ + static_cast<std::size_t>(end - p);
        Line(carry_.data(), carry_.data() + carry_.size());
        carry_.clear();
      }
      while (p < end) {
        if (current_ == setAsideTable_) {
          p = SetAsideFrom(p, end);
          if (p == end) break;
        }
#ifdef ORV_INI_SSE2
        p = QuickLines(p, end);
        if (p == end) break;
#endif
        char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (cr == nullptr) {
          carry_.assign(p, end);
          break;
        }
        if (cr + 1 == end) {
          carry_.assign(p, cr);
          waiting = true;
          break;
        }
        char* next = cr[1] == '\n' ? cr + 2 : cr + 1;
        rest_ = unread_ + static_cast<std::size_t>(end - p);
        Line(p, cr);
        p = next;
      }
    }
  }

 private:
  // The next block with the data after a byte 26 cut off; 0 at the end of
  // the data. Nothing is read after the end or after a byte 26.
  std::size_t Fill() {
    if (ended_) return 0;
    // Lines set aside lie in buf_: the next block goes elsewhere, and they
    // are read before it only if it has bytes.
    std::unique_ptr<char[]> fresh;
    if (!setAside_.empty()) fresh.reset(new char[kBlockSize + kQuickSlack]);
    char* const into = fresh ? fresh.get() : buf_.get();
    std::size_t got = 0;
    if (!file_->Read(into, kBlockSize, got)) throw ENotValid("Can't read .INI file!");
    unread_ = unread_ > got ? unread_ - got : 0;
    if (const void* stop = std::memchr(into, 26, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(stop) - into);
      ended_ = true;
    }
    if (got == 0) {
      ended_ = true;
      return 0;  // nothing to read: `fresh` stays untouched
    }
    // The quick reading looks past the end of the data, never using what it
    // finds there; zeros keep it from reading bytes never written.
    std::memset(into + got, 0, kQuickSlack);
    if (fresh) {
      ReadSetAside();
      buf_ = std::move(fresh);
    }
    return got;
  }

  // Sets aside the whole lines from `p` (the start of a line of the table
  // whose lines are set aside) up to the next header line, or up to the
  // last line end of the block that has a byte after it; the rest is read
  // as usual. Returns where the setting aside stopped.
  char* SetAsideFrom(char* p, char* end) {
    char* stop = nullptr;
    for (char* q = p;; ++q) {
      q = static_cast<char*>(std::memchr(q, '[', static_cast<std::size_t>(end - q)));
      if (q == nullptr) break;
      // Only a '[' that is the first byte of its line after blanks can begin a header.
      char* start = q;
      while (start > p && IsBlank(start[-1]) && start[-1] != '\r') --start;
      if (start > p && start[-1] != '\r') continue;
      char* cr = static_cast<char*>(std::memchr(q, '\r', static_cast<std::size_t>(end - q)));
      if (cr == nullptr || cr + 1 == end) break;  // the block's last line
      if (HeaderOf(start, cr) != nullptr) {
        // The LF of a CR LF ends the line before.
        stop = start > p && start < q && *start == '\n' ? start + 1 : start;
        break;
      }
    }
    if (stop == nullptr) {
      // After the last CR with a byte after it (and its LF).
      stop = p;
      for (char* cr = end - 2; cr >= p; --cr) {
        if (*cr == '\r') {
          stop = cr[1] == '\n' ? cr + 2 : cr + 1;
          break;
        }
      }
    }
    if (stop > p)
      setAside_.push_back({static_cast<std::size_t>(p - buf_.get()), static_cast<std::size_t>(stop - buf_.get())});
    return stop;
  }

  // Reads the lines set aside now, into their table.
  void ReadSetAside() {
    if (setAside_.empty()) return;
    std::vector<INIArrayFiller::Stretch> lines;
    lines.swap(setAside_);
    INIArray* const current = current_;
    current_ = setAsideTable_;
    for (const INIArrayFiller::Stretch& stretch : lines) WholeLines(buf_.get() + stretch.begin, buf_.get() + stretch.end);
    current_ = current;
  }

  void Line(char* begin, char* end) {
    LineContent(begin, end);
    if (begin == end) return;
    if (*begin == '[' && tables_ != nullptr) {
      if (const Section* section = SectionOf(std::string_view(begin, static_cast<std::size_t>(end - begin)))) {
        Select(&(tables_->*section->table));
        return;
      }
    }
    if (current_ == nullptr) throw ENotValid("Invalid format of INI file");
    if (current_ == setAsideTable_) ReadSetAside();
    Entry(begin, end);
  }

  // NAME = byte, byte, ...: the name up to the first '=', trimmed and
  // upper-cased; the values separated by ',', each trimmed.
  void Entry(char* begin, char* end) {
    char* equals;
    char* nameEnd = NameEnd(begin, end, equals);
    for (char* q = begin; q < nameEnd; ++q) *q = UpperChar(*q);

    // Every token that gives a byte is at least one byte long, so the bytes
    // written never overtake the text still to be read.
    char* value = equals ? equals + 1 : end;
    char* out = value;
    for (char* p = value; p < end;) {
      while (p < end && IsBlank(*p)) ++p;
      char* token = p;
      // The common token, one to three digits right before the ',' or the
      // end, is converted as it is scanned; any other goes to ValueByte.
      unsigned number = 0;
      for (int digits = 0; digits < 3 && p < end; ++digits) {
        unsigned digit = static_cast<unsigned char>(*p - '0');
        if (digit > 9) break;
        number = number * 10 + digit;
        ++p;
      }
      int byte;
      if (p > token && (p == end || *p == ',')) {
        byte = number <= 255 ? static_cast<int>(number) : -1;
      } else {
        while (p < end && *p != ',') ++p;
        char* tokenEnd = p;
        while (tokenEnd > token && IsBlank(tokenEnd[-1])) --tokenEnd;
        byte = ValueByte(token, static_cast<std::size_t>(tokenEnd - token));
      }
      if (byte >= 0) *out++ = static_cast<char>(byte);
      if (p < end) ++p;  // the ','
    }
    INIArrayFiller::Append(*current_, std::string_view(begin, static_cast<std::size_t>(nameEnd - begin)),
                  std::string_view(value, static_cast<std::size_t>(out - value)));
  }

#ifdef ORV_INI_SSE2
  // Where each kind of byte the entry lines are made of stands, as bits.
  struct Kinds {
    std::uint64_t cr, blank, semicolon, equals, comma, digit;
  };
  // The kinds of the 64 bytes at `p`.
  static Kinds Classify(const char* p) {
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    const __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    auto bits = [](__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
      const std::uint32_t low = static_cast<std::uint32_t>(_mm_movemask_epi8(m0)) |
                                static_cast<std::uint32_t>(_mm_movemask_epi8(m1)) << 16;
      const std::uint32_t high = static_cast<std::uint32_t>(_mm_movemask_epi8(m2)) |
                                 static_cast<std::uint32_t>(_mm_movemask_epi8(m3)) << 16;
      return low | std::uint64_t{high} << 32;
    };
    auto equal = [&](char c) {
      const __m128i v = _mm_set1_epi8(c);
      return bits(_mm_cmpeq_epi8(x0, v), _mm_cmpeq_epi8(x1, v), _mm_cmpeq_epi8(x2, v), _mm_cmpeq_epi8(x3, v));
    };
    // Blanks are the bytes up to 32; digits those whose distance from '0' is at most 9.
    auto atMost = [](__m128i x, __m128i limit) { return _mm_cmpeq_epi8(_mm_min_epu8(x, limit), x); };
    const __m128i space = _mm_set1_epi8(32);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    Kinds k;
    k.cr = equal('\r');
    k.semicolon = equal(';');
    k.equals = equal('=');
    k.comma = equal(',');
    k.blank = bits(atMost(x0, space), atMost(x1, space), atMost(x2, space), atMost(x3, space));
    k.digit = bits(atMost(_mm_sub_epi8(x0, zero), nine), atMost(_mm_sub_epi8(x1, zero), nine),
                   atMost(_mm_sub_epi8(x2, zero), nine), atMost(_mm_sub_epi8(x3, zero), nine));
    return k;
  }
  static __m128i Upper(__m128i x) {
    // a-z: x + 0x1F lands on -128 to -103; 0xE0-0xFF: -32 to -1 as signed bytes.
    const __m128i small = _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(0x1F)), _mm_set1_epi8(-102));
    const __m128i cyrillic = _mm_and_si128(_mm_cmplt_epi8(x, _mm_setzero_si128()),
                                           _mm_cmpgt_epi8(x, _mm_set1_epi8(-33)));
    const __m128i yo = _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(0xB8)));
    const __m128i delta = _mm_or_si128(_mm_and_si128(_mm_or_si128(small, cyrillic), _mm_set1_epi8(0x20)),
                                       _mm_and_si128(yo, _mm_set1_epi8(0x10)));
    return _mm_sub_epi8(x, delta);
  }

  // Reads the lines from `p` on while each is an entry line of the common
  // form: NAME = numbers of one to three digits separated by commas, blanks
  // around any of them, no comment, the line with its CR and the byte after
  // it whole in the 32 bytes from its start, all before `end`. Each is added
  // as Entry would add it. Returns the first line not read; the buffer must
  // hold kQuickSlack bytes after `end`.
  char* QuickLines(char* p, char* end) {
    // A line of the table with lines set aside goes the way that reads them first.
    if (current_ == nullptr || (current_ == setAsideTable_ && !setAside_.empty())) return p;
    char* base = p;
    Kinds low = Classify(base), high = Classify(base + 64);
    while (end - p >= 32) {
      std::size_t o = static_cast<std::size_t>(p - base);
      if (o >= 64) {
        base += 64;
        o -= 64;
        low = high;
        high = Classify(base + 64);
      }
      // The 32 bits from the line's first byte on.
      // (h << 1 << (63 - o) is h << (64 - o), defined at o = 0 too.)
      const unsigned back = 63 - static_cast<unsigned>(o);
      auto at = [o, back](std::uint64_t l, std::uint64_t h) {
        return static_cast<std::uint32_t>((l >> o) | (h << 1 << back));
      };
      const std::uint32_t crs = at(low.cr, high.cr);
      if (crs == 0) return p;
      const unsigned n = static_cast<unsigned>(std::countr_zero(crs));
      if (n > 30) return p;  // the byte after the CR must be at hand too
      const std::uint32_t line = (std::uint32_t{1} << n) - 1;
      char* next = p + n + 1 + (p[n + 1] == '\n');
      const std::uint32_t kept = ~at(low.blank, high.blank) & line;
      if (kept == 0) {  // a blank line
        p = next;
        continue;
      }
      const unsigned first = static_cast<unsigned>(std::countr_zero(kept));
      if (p[first] == '[' || (at(low.semicolon, high.semicolon) & line) != 0) return p;
      const std::uint32_t equals = at(low.equals, high.equals) & line;
      if (equals == 0) return p;
      const unsigned eq = static_cast<unsigned>(std::countr_zero(equals));
      const std::uint32_t nameBits = kept & ((std::uint32_t{1} << eq) - 1);
      if (nameBits == 0) return p;
      const std::size_t nameLength = 32 - static_cast<unsigned>(std::countl_zero(nameBits)) - first;

      // The value: every byte kept a digit or a comma, in runs of at most
      // three digits, numbers and commas taking turns from a number to a number.
      const std::uint32_t valueRange = line & ~((std::uint32_t{2} << eq) - 1);
      const std::uint32_t digits = at(low.digit, high.digit) & valueRange;
      const std::uint32_t commas = at(low.comma, high.comma) & valueRange;
      if ((digits | commas) != (kept & valueRange)) return p;
      if ((digits & (digits >> 1) & (digits >> 2) & (digits >> 3)) != 0) return p;
      const std::uint32_t starts = digits & ~(digits << 1);
      std::uint32_t turns = starts | commas;  // bit i: an odd count of marks up to i
      turns ^= turns << 1;
      turns ^= turns << 2;
      turns ^= turns << 4;
      turns ^= turns << 8;
      turns ^= turns << 16;
      // ... and an odd count of marks in all: the last one a number.
      if ((turns & starts) != starts || (turns & commas) != 0 || (turns >> 31) == 0) return p;

      alignas(16) char name[32];
      _mm_store_si128(reinterpret_cast<__m128i*>(name),
                      Upper(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + first))));
      if (nameLength > 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(name + 16),
                        Upper(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + first + 16))));
      char value[16];
      std::size_t count = 0;
      for (std::uint32_t s = starts; s != 0; s &= s - 1) {
        const unsigned start = static_cast<unsigned>(std::countr_zero(s));
        const unsigned length = static_cast<unsigned>(std::countr_one(digits >> start));
        // The digits moved to the end of three bytes, zeros before them.
        std::uint32_t word;
        std::memcpy(&word, p + start, 4);
        word = ((word - 0x30303030u) << (8 * (3 - length))) & 0xFFFFFFu;
        const unsigned number = (word & 0xFF) * 100 + ((word >> 8) & 0xFF) * 10 + (word >> 16);
        value[count] = static_cast<char>(number);
        count += number <= 255;
      }
      INIArrayFiller::AppendShort(*current_, std::string_view(name, nameLength), std::string_view(value, count));
      p = next;
    }
    return p;
  }
#endif

  // Makes the table current. The first time a table is chosen, its block of
  // records is given as many bytes as the rest of the file holds (an entry
  // line is never shorter than its record, but for a line of a name alone),
  // so that filling it moves nothing. Untouched room costs no memory.
  void Select(INIArray* table) {
    current_ = table;
    for (INIArray* sized : sized_)
      if (sized == table) return;
    for (INIArray*& slot : sized_) {
      if (slot == nullptr) {
        slot = table;
        table->Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(rest_, kMostReserved)));
        return;
      }
    }
  }

  // Room reserved ahead at most; a larger table grows as it fills.
  static constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 24;

  platform::InputFile* file_ = nullptr;
  Tables* tables_ = nullptr;
  // The table whose lines are set aside, and those not read yet, in buf_.
  INIArray* setAsideTable_ = nullptr;
  std::vector<INIArrayFiller::Stretch> setAside_;
  std::uint64_t unread_ = 0;  // bytes of the file not read yet, as far as known
  std::uint64_t rest_ = 0;    // bytes from the line at hand to the end, as far as known
  static constexpr std::size_t kBlockSize = LoaderBlockSize;
  // Bytes after the data that QuickLines may read.
  static constexpr std::size_t kQuickSlack = 128;
  // The block read last; it holds the lines set aside, and then goes to
  // their table.
  std::unique_ptr<char[]> buf_;
  std::string carry_;  // a line that runs past the end of a block
  INIArray* current_ = nullptr;
  INIArray* sized_[std::size(kSections)] = {};
  bool ended_ = false;
};

void ReadEntryLines(INIArray& table, char* begin, char* end) { EntryReader(table).WholeLines(begin, end); }

// Calls `f` with each CR of [p, end), in order.
template <class F>
void ForEachCR(const char* p, const char* end, F f) {
#ifdef ORV_INI_SSE2
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr)));
    for (; mask != 0; mask &= mask - 1) f(p + std::countr_zero(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == '\r') f(p);
}

// Where the content of each line of the stretches begins (its first byte
// after blanks; lines of blanks alone have none) and its first two bytes
// upper-cased, in the order of the lines; their number, and the length of
// the longest line.
std::size_t ListLines(const char* block, const std::vector<INIArrayFiller::Stretch>& lines,
                      std::unique_ptr<std::uint32_t[]>& starts, std::unique_ptr<std::uint16_t[]>& heads,
                      std::size_t& longest) {
  // A line with content has a byte and its CR: at most half the bytes, and
  // one more in each stretch. Left uninitialised: what is not written costs
  // no memory.
  std::size_t most = 0;
  for (const INIArrayFiller::Stretch& stretch : lines) most += (stretch.end - stretch.begin) / 2 + 1;
  starts.reset(new std::uint32_t[most]);
  heads.reset(new std::uint16_t[most]);
  std::uint32_t* start = starts.get();
  std::uint16_t* head = heads.get();
  std::size_t n = 0;
  std::size_t longestSoFar = longest;  // a local: the stores below cannot change it
  for (const INIArrayFiller::Stretch& stretch : lines) {
    const char* lineStart = block + stretch.begin;
    auto line = [&](const char* lineEnd) {
      const std::size_t length = static_cast<std::size_t>(lineEnd - lineStart);
      longestSoFar = length > longestSoFar ? length : longestSoFar;
      // The LF of a CR LF is a blank of the next line here, which changes
      // nothing. Most lines begin right there with their content.
      const char* s = lineStart + (*lineStart == '\n');
      if (s < lineEnd && IsBlank(*s)) [[unlikely]] {
        while (s < lineEnd && IsBlank(*s)) ++s;
      }
      if (s < lineEnd) {
        start[n] = static_cast<std::uint32_t>(s - block);
        // The second byte is the CR at the least.
        head[n] = static_cast<std::uint16_t>(kUpperCase[static_cast<unsigned char>(s[0])] |
                                             kUpperCase[static_cast<unsigned char>(s[1])] << 8);
        ++n;
      }
      lineStart = lineEnd + 1;
    };
    ForEachCR(lineStart, block + stretch.end, line);
    if (lineStart < block + stretch.end) line(block + stretch.end);
  }
  longest = longestSoFar;
  return n;
}

// Calls `f(i)` for each i < n with (heads[i] & mask) == wanted, in order,
// until it returns true; true when it did.
template <typename F>
bool FirstWith(const std::uint16_t* heads, std::size_t n, std::uint16_t mask, std::uint16_t wanted, F f) {
  std::size_t i = 0;
#ifdef ORV_INI_SSE2
  const __m128i m = _mm_set1_epi16(static_cast<short>(mask));
  const __m128i w = _mm_set1_epi16(static_cast<short>(wanted));
  for (; i + 8 <= n; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads + i));
    // Two bits for each head that matches: the lower one counts.
    unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, m), w))) & 0x5555u;
    for (; hits != 0; hits &= hits - 1)
      if (f(i + static_cast<std::size_t>(std::countr_zero(hits)) / 2)) return true;
  }
#endif
  for (; i < n; ++i)
    if ((heads[i] & mask) == wanted && f(i)) return true;
  return false;
}

// Whether the listed line whose content begins at `at` may name `key`
// (upper-cased; its first byte matched already): told by the byte after the
// key's length, which must end a name (a blank, '=' or ';'), and by the
// key's bytes. Most lines that share a key's first bytes fail here.
inline bool MayName(const char* block, std::uint32_t at, std::size_t dataEnd, std::string_view key) {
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
  // The name, as Line and Entry take it (`begin` is the line's first byte after blanks).
  const char* content = begin;
  LineContent(content, end);
  const char* equals;
  const char* nameEnd = NameEnd(content, end, equals);
  if (static_cast<std::size_t>(nameEnd - begin) != key.size()) return false;
  std::size_t i = 0;
  while (i < key.size() && kUpperCase[static_cast<unsigned char>(begin[i])] == static_cast<unsigned char>(key[i])) ++i;
  if (i != key.size()) return false;
  // The entry as the loader makes it, from a copy of the line.
  const std::size_t length = static_cast<std::size_t>((cr != nullptr ? cr : block + dataEnd) - begin);
  std::string line(length + 2 + 128, '\0');
  std::memcpy(line.data(), begin, length);
  line[length] = '\r';
  INIArray one;
  ReadEntryLines(one, line.data(), line.data() + length + 1);
  if (one.Count() != 1) return false;  // never so: the name was found as the reading finds it
  value.assign((*one.begin()).Value);
  return true;
}

}  // namespace

void INIArray::SetAsideLines::List() {
  if (listed) return;
  listedLines = ListLines(block.get(), lines, starts, heads, longestLine);
  for (const Stretch& stretch : lines) dataEnd = std::max(dataEnd, stretch.end);
  listed = true;
}

INIArray::SetAsideAnswer INIArray::LookupSetAside(std::string_view upperKey, std::uint64_t hash,
                                                 std::string_view& value) const {
  SetAsideLines& aside = *setAside_;
  if (aside.read.load(std::memory_order_acquire)) return SetAsideAnswer::kAllRead;
  auto given = [&](const SetAsideLines::Answers* list, SetAsideAnswer& answer) {
    if (list == nullptr) return false;
    for (const SetAsideLines::Answer* a : *list) {
      if (a->hash != hash || a->key != upperKey) continue;
      if (a->found) value = std::string_view(a->value.get(), a->size);
      answer = a->found ? SetAsideAnswer::kFound : SetAsideAnswer::kNotFound;
      return true;
    }
    return false;
  };
  SetAsideAnswer answer;
  if (given(aside.answers.load(std::memory_order_acquire), answer)) return answer;
  std::lock_guard<std::mutex> lock(aside.reading);
  if (aside.read.load(std::memory_order_relaxed)) return SetAsideAnswer::kAllRead;
  if (given(aside.answers.load(std::memory_order_relaxed), answer)) return answer;
  // Entries before the lines set aside, or many names: all are read.
  if (count_ != 0 || aside.given.size() >= kMostNamesAside) {
    ReadSetAsideLocked(aside);
    return SetAsideAnswer::kAllRead;
  }
  aside.List();
  auto a = std::make_unique<SetAsideLines::Answer>();
  a->key.assign(upperKey);
  a->hash = hash;
  std::string found;
  // The lines of a name begin with its first bytes; those of the empty name with '='.
  const unsigned char first = upperKey.empty() ? '=' : static_cast<unsigned char>(upperKey[0]);
  const bool two = upperKey.size() >= 2;
  const std::uint16_t mask = two ? 0xFFFF : 0x00FF;
  const std::uint16_t wanted = static_cast<std::uint16_t>(first | (two ? static_cast<unsigned char>(upperKey[1]) << 8 : 0));
  const char* const block = aside.block.get();
  a->found = FirstWith(aside.heads.get(), aside.listedLines, mask, wanted, [&](std::size_t i) {
                         const std::uint32_t at = aside.starts[i];
                         return MayName(block, at, aside.dataEnd, upperKey) &&
                                ListedLineNames(block, at, aside.dataEnd, upperKey, found);
                       });
  a->size = found.size();
  a->value.reset(new char[std::max(found.size(), ValueRoom)]());
  std::memcpy(a->value.get(), found.data(), found.size());
  auto list = std::make_unique<SetAsideLines::Answers>();
  if (const SetAsideLines::Answers* before = aside.answers.load(std::memory_order_relaxed)) *list = *before;
  list->push_back(a.get());
  if (a->found) value = std::string_view(a->value.get(), a->size);
  answer = a->found ? SetAsideAnswer::kFound : SetAsideAnswer::kNotFound;
  aside.given.push_back(std::move(a));
  aside.lists.push_back(std::move(list));
  aside.answers.store(aside.lists.back().get(), std::memory_order_release);
  return answer;
}

std::size_t INIArray::NameLengthBound() const {
  if (setAside_ == nullptr || setAside_->read.load(std::memory_order_acquire)) return MaxNameLength();
  SetAsideLines& aside = *setAside_;
  std::lock_guard<std::mutex> lock(aside.reading);
  if (aside.read.load(std::memory_order_relaxed)) return maxNameLength_;
  aside.List();
  return std::max(maxNameLength_, aside.longestLine);
}

void LoadINIFile(const std::string& path, Tables& tables, platform::FileSystem& fs) {
  const std::string name(Trim(path));
  if (!fs.Exists(name)) throw ENotValid(".INI file does not exists!");
  std::unique_ptr<platform::InputFile> file = fs.OpenRead(name);
  if (!file) throw ENotValid("Can't open .INI file!");
  // The entries read so far are indexed however the reading ends.
  auto indexAll = [&tables] {
    for (const Section& section : kSections) (tables.*section.table).Index();
  };
  EntryReader reader(*file, tables);
  try {
    reader.Run();
  } catch (...) {
    file->Close();  // the first failure is the one reported
    reader.HandOver();
    indexAll();
    throw;
  }
  reader.HandOver();
  indexAll();
  if (!file->Close()) throw ENotValid("Can't close .INI file!");
}
