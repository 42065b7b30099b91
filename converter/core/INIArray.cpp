// A table's records and their index.
#include "converter/core/INIArray.h"

#include <algorithm>
#include <stdexcept>

// The lines set aside are destroyed with the table.
#include "converter/core/SetAsideLines.h"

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

INIArray::INIArray() = default;
INIArray::~INIArray() = default;
INIArray::INIArray(INIArray&& other) noexcept = default;
INIArray& INIArray::operator=(INIArray&& other) noexcept = default;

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

std::optional<std::string_view> INIArray::Find(std::string_view upperKey) const {
  std::string_view value;
  if (!Lookup(upperKey, HashName(upperKey), value)) return std::nullopt;
  return value;
}
