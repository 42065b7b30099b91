// The entries of one configuration table: records in file order, an index
// of the first entry of each name, and the entry lines the loader may leave
// unread until the table is first looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/NameHash.h"

// One replacement entry: an upper-cased, trimmed name and the bytes it becomes.
struct INIItem {
  std::string Name;
  std::string Value;
};

// The entries of one table in file order, duplicates included.
//
// The entries are kept as records in one block of bytes (each name and its
// value, with their lengths), so that filling a table of thousands of entries
// takes a few allocations and touches little memory: a command-line run
// builds the tables at every start. Lookups go through an index of the first
// entry of each name, so they cost the same whatever the size of the table
// and still return what a scan from the first entry would. The index is kept
// up to date by Add; a table filled in bulk through Append is indexed once,
// by Index, when the filling ends.
//
// The loader may leave a table's entry lines unread (SetAside): most pages
// name no character entity, and a command-line run that converts one of them
// need not read the thousands of lines of that table. They are read, in
// their place after the entries already there, the first time anything looks
// at the table (the count, the entries, the longest name) or adds to it, or
// at ReadSetAside. Until then a lookup (LookupPadded, Lookup, Find) looks for
// the first line of the name among the lines set aside and reads that one
// line only; after a few names, it reads them all. The value found stays
// valid as long as the table.
//
// So a const method may change the table while lines are set aside, and the
// table is for one thread then. After ReadSetAside (or while HasUnreadLines
// is false) nothing changes it but Add, Append, AppendShort, Index and
// Reserve: any number of threads may then read it at once.
class INIArray {
 public:
  INIArray();
  ~INIArray();
  INIArray(INIArray&& other) noexcept;
  INIArray& operator=(INIArray&& other) noexcept;
  // One entry as stored: views of the table's own bytes, valid while the
  // table lives and is not changed.
  struct Entry {
    std::string_view Name;
    std::string_view Value;
  };
  // The entries in file order, read straight from the records.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = Entry;

    Entry operator*() const {
      RecordView record = Record(base_, at_);
      return {record.name, record.value};
    }
    const_iterator& operator++() {
      at_ = Record(base_, at_).next;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

   private:
    friend class INIArray;
    const_iterator(const char* base, std::size_t at) : base_(base), at_(at) {}
    const char* base_;
    std::size_t at_;
  };

  // Adds an entry; lookups find it at once.
  void Add(const INIItem& item) { Add(item.Name, item.Value); }
  void Add(std::string_view name, std::string_view value) {
    Append(name, value);
    Index();
  }
  // Adds an entry that lookups find only after the next Index(): for filling
  // a table in bulk, with the index sized once at the end.
  void Append(std::string_view name, std::string_view value) {
    ReadSetAside();
    AppendRecord(name, value);
  }
  // Append for a name of at most 32 bytes and a value of at most 16, whose
  // sources may be read 32 and 16 bytes from their starts.
  void AppendShort(std::string_view name, std::string_view value) {
    ReadSetAside();
    constexpr std::size_t kMostOffset = std::numeric_limits<std::uint32_t>::max() - 64;
    if (capacity_ - size_ < 2 + 32 + 16 || size_ >= kMostOffset) return AppendRecord(name, value);
    char* p = bytes_.get() + size_;
    p[0] = static_cast<char>(name.size());
    std::memcpy(p + 1, name.data(), 32);
    p += 1 + name.size();
    p[0] = static_cast<char>(value.size());
    std::memcpy(p + 1, value.data(), 16);
    size_ = static_cast<std::size_t>(p + 1 + value.size() - bytes_.get());
    ++count_;
    if (name.size() > maxNameLength_) maxNameLength_ = name.size();
  }
  // Indexes the entries appended since the last Index.
  void Index();
  // Makes room for `bytes` more bytes of names and values, so that adding
  // them moves nothing. Contents and lookups stay as they are.
  void Reserve(std::size_t bytes);

  // True while entry lines set aside by the loader are not read yet.
  bool HasUnreadLines() const { return setAside_ != nullptr; }
  // Reads every line set aside now; after it nothing in the table changes
  // (but by the methods that add to it), so that other threads may read it.
  // Raises what the reading raises (no memory); the lines then stay set aside.
  void ReadSetAside() const {
    if (setAside_ != nullptr) [[unlikely]]
      ReadSetAsideLines();
  }

  std::size_t Count() const {
    ReadSetAside();
    return count_;
  }
  const_iterator begin() const {
    ReadSetAside();
    return const_iterator(bytes_.get(), 0);
  }
  const_iterator end() const {
    ReadSetAside();
    return const_iterator(bytes_.get(), size_);
  }

  // The value of the first entry whose Name equals `upperKey` byte for byte,
  // or nothing. The key must already be upper-cased. The value is a view of
  // that entry's own bytes.
  std::optional<std::string_view> Find(std::string_view upperKey) const;
  // The same for the conversion engine: true and the value when found.
  // `hash` is the key's HashName.
  bool Lookup(std::string_view upperKey, std::uint64_t hash, std::string_view& value) const;
  // Lookup for a key that may be read a whole word at a time: the eight
  // bytes after it must be readable (their values do not matter). The value
  // found may be read the same way: ValueRoom bytes from its start are
  // readable, whatever its length.
  [[gnu::always_inline]] bool LookupPadded(std::string_view upperKey, std::uint64_t hash,
                                           std::string_view& value) const {
    if (setAside_ != nullptr) [[unlikely]] {
      const SetAsideAnswer answer = LookupSetAside(upperKey, hash, value);
      if (answer != SetAsideAnswer::kAllRead) return answer == SetAsideAnswer::kFound;
    }
    if (upperKey.size() > maxNameLength_) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = SlotOf(hash, mask);; slot = (slot + 1) & mask) {
      const std::uint32_t at = slots_[slot];
      if (at == 0) return false;
      const char* record = bytes_.get() + (at - 1);
      const std::size_t n = static_cast<unsigned char>(record[0]);
      if (n < 0x80) {  // a name shorter than 128 bytes: its length is one byte
        if (n != upperKey.size() || !SameWords(record + 1, upperKey.data(), n)) continue;
        std::size_t next = 1 + n;
        const std::size_t m = static_cast<unsigned char>(record[next]);
        value = m < 0x80 ? std::string_view(record + next + 1, m) : Record(bytes_.get(), at - 1).value;
        return true;
      }
      RecordView whole = Record(bytes_.get(), at - 1);
      if (whole.name == upperKey) {
        value = whole.value;
        return true;
      }
    }
  }
  static constexpr std::size_t ValueRoom = 16;

  // The length of the longest Name in the table (0 for an empty table). A key
  // longer than this cannot match.
  std::size_t MaxNameLength() const {
    ReadSetAside();
    return maxNameLength_;
  }
  // A length that no Name of the table exceeds, found without reading the
  // lines set aside: MaxNameLength(), or while lines are set aside, the
  // longest of them if that is longer.
  std::size_t NameLengthBound() const;

 private:
  // The loader's line reading adds without looking for lines set aside: it
  // is what reads them, and it reads a table's lines in their order.
  friend class INIArrayFiller;
  void AppendRecord(std::string_view name, std::string_view value);

  // Entry lines of the configuration file kept unread: stretches of whole
  // lines (each ended by its CR or CR LF, no header among them) of a block
  // of the file. They come after the entries in the table.
  struct Stretch {
    std::size_t begin, end;
  };
  struct SetAsideLines;
  void SetAside(std::unique_ptr<char[]> block, std::vector<Stretch> lines);
  void ReadSetAsideLines() const;
  enum class SetAsideAnswer { kFound, kNotFound, kAllRead };
  // A lookup while lines are set aside: answered from them, or kAllRead
  // once they are read (then the records answer).
  SetAsideAnswer LookupSetAside(std::string_view upperKey, std::uint64_t hash, std::string_view& value) const;
  // One record: the name's length, the name, the value's length, the value;
  // a length is written seven bits a byte, lowest first, the high bit set on
  // every byte but the last.
  struct RecordView {
    std::string_view name;
    std::string_view value;
    std::size_t next;  // where the following record begins
  };
  static RecordView Record(const char* base, std::size_t at) {
    std::size_t nameLength = ReadLength(base, at);
    std::string_view name(base + at, nameLength);
    at += nameLength;
    std::size_t valueLength = ReadLength(base, at);
    return {name, std::string_view(base + at, valueLength), at + valueLength};
  }
  static std::size_t ReadLength(const char* base, std::size_t& at) {
    std::size_t n = static_cast<unsigned char>(base[at++]);
    if (n < 0x80) return n;
    n &= 0x7F;
    for (int shift = 7;; shift += 7) {
      std::size_t b = static_cast<unsigned char>(base[at++]);
      n |= (b & 0x7F) << shift;
      if (b < 0x80) return n;
    }
  }
  // Names are short: compared a word at a time, the last one cut to the
  // name's end. Both may be read up to the next multiple of eight.
  static bool SameWords(const char* a, const char* b, std::size_t n) {
    std::uint64_t x, y;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      std::memcpy(&x, a + i, 8);
      std::memcpy(&y, b + i, 8);
      if (x != y) return false;
    }
    if (i == n) return true;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    return ((x ^ y) & (~std::uint64_t{0} >> (64 - 8 * (n - i)))) == 0;
  }
  static std::size_t SlotOf(std::uint64_t hash, std::size_t mask) { return (hash ^ (hash >> 29)) & mask; }
  // HashName of a name in the records: the block has kHashRoom bytes after
  // its capacity, so the whole words over a name's end can be read, and
  // ValueRoom bytes from the start of a value.
  static std::uint64_t RecordHash(std::string_view name) { return HashNamePadded(name.data(), name.size()); }
  static constexpr std::size_t kHashRoom = ValueRoom;

  // The records, in file order: size_ bytes used of capacity_.
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t count_ = 0;
  std::size_t maxNameLength_ = 0;
  // Open addressing, at most half full: 1 + a record's offset, 0 for none.
  // Always at least one empty slot, so a probe ends.
  std::vector<std::uint32_t> slots_ = std::vector<std::uint32_t>(1, 0);
  std::size_t indexed_ = 0;       // records up to this offset are indexed
  std::size_t indexedCount_ = 0;  // records indexed
  std::size_t names_ = 0;         // distinct names in slots_
  // The lines set aside while they are unread; then, with the lines gone,
  // the answers their lookups gave, whose values stay valid.
  std::unique_ptr<SetAsideLines> setAside_;
  std::unique_ptr<SetAsideLines> answered_;
};
