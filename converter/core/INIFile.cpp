// The configuration file's reading and checking: its blocks, its lines and
// headers, the entry lines handed to their tables, the lines of the
// character entities set aside.
#include "converter/core/INIFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/Charset.h"
#include "converter/core/EntryLine.h"
#include "converter/core/Rules.h"
#include "platform/TextRules.h"

namespace {

using platform::IsBlank;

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
    {"[RULES]", &Tables::RuleEntries},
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

// The section that the line [begin, end) heads, or nullptr.
const Section* HeaderOf(char* begin, char* end) {
  LineContent(begin, end);
  if (begin == end || *begin != '[') return nullptr;
  return SectionOf(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

}  // namespace

namespace {

// Reads the configuration file into the tables, one line at a time in the
// order of the file. A line is taken where it lies in the read buffer and
// worked on in place there (ReadEntry); only a line that runs past the end of
// a block is copied first. The file is read exactly when the line at hand needs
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
        buf_(new char[kBlockSize]) {
    // Lines set aside by an earlier load come before this one's.
    for (const Section& section : kSections) (tables.*section.table).ReadSetAside();
  }

  // Gives the lines still set aside to their table, with the block that
  // holds them. After the last line, or after a failure.
  void HandOver() {
    if (setAside_.empty()) return;
    INIArrayFiller::SetAside(*setAsideTable_, std::move(buf_), std::move(setAside_));
    setAside_.clear();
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
    if (!setAside_.empty()) fresh.reset(new char[kBlockSize]);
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
    for (const INIArrayFiller::Stretch& stretch : lines)
      ReadEntryLines(*setAsideTable_, buf_.get() + stretch.begin, buf_.get() + stretch.end);
  }

  void Line(char* begin, char* end) {
    LineContent(begin, end);
    if (begin == end) return;
    if (*begin == '[') {
      if (const Section* section = SectionOf(std::string_view(begin, static_cast<std::size_t>(end - begin)))) {
        Select(&(tables_->*section->table));
        return;
      }
    }
    if (current_ == nullptr) throw ENotValid("Invalid format of INI file");
    // A rule the scan does not know is as wrong as an entry before any header.
    if (current_ == &tables_->RuleEntries) {
      char* equals = nullptr;
      char* nameEnd = NameEnd(begin, end, equals);
      const std::string name = UpperText(std::string_view(begin, static_cast<std::size_t>(nameEnd - begin)));
      if (!IsRuleName(name)) throw ENotValid("Invalid format of INI file");
      if (IsTextRule(name)) {
        // Its value is a text, kept as it stands (trimmed): a label of a
        // character set, which must name one.
        char* value = equals != nullptr ? equals + 1 : end;
        char* valueEnd = end;  // before a comment, blanks too
        while (value < valueEnd && IsBlank(*value)) ++value;
        while (valueEnd > value && IsBlank(valueEnd[-1])) --valueEnd;
        const std::string_view text(value, static_cast<std::size_t>(valueEnd - value));
        if (charset::EncodingOfLabel(text).empty()) throw ENotValid("Invalid format of INI file");
        INIArrayFiller::Append(*current_, name, text);
        return;
      }
    }
    if (current_ == setAsideTable_) ReadSetAside();
    ReadEntry(*current_, begin, end);
  }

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
  // The block read last; it holds the lines set aside, and then goes to
  // their table.
  std::unique_ptr<char[]> buf_;
  std::string carry_;  // a line that runs past the end of a block
  INIArray* current_ = nullptr;
  INIArray* sized_[std::size(kSections)] = {};
  bool ended_ = false;
};

}  // namespace

void LoadINIFile(const std::string& path, Tables& tables, platform::FileSystem& fs) {
  const std::string name(platform::TrimBlanks(path));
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
