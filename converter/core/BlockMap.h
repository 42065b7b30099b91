// The markup scan's map of a block: bit i of word k of the stop bits is set
// when byte 64k + i is one of scan::kTextStops, of the close bits when it is
// '>'. Made for each block in one pass (by the block reader, on its own
// thread when it reads ahead), so that finding the next such byte takes a few
// instructions that wait for nothing but the map.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "converter/core/ByteVector.h"
#include "converter/core/ScanBytes.h"
#include "converter/core/ScanState.h"
#include "converter/core/engine.h"

struct BlockMap {
  // One word for each 64 bytes, and one of nothing after the last, which
  // NextMarked's eight bytes may reach into.
  static constexpr std::size_t kWords = BufferSize / 64 + 1;
  std::uint64_t stops[kWords];
  std::uint64_t closes[kWords];

  // The map of the `count` bytes at `in` (at most BufferSize); up to 63
  // bytes after them are read, and their bits cut.
  void Mark(const char* in, std::size_t count);

  // The map of no bits, for a block without bytes.
  static const BlockMap& Empty();
};

// The index of the first byte at or after `from` whose bit is set in
// `bits`, or `count` (the block's length) for none.
int NextMarkedFar(const std::uint64_t* bits, int from, int count);
[[gnu::always_inline]] inline int NextMarked(const std::uint64_t* bits, int from, int count) {
  // The 57 bits and more from `from` on, read as the eight bytes of the map
  // from the one that holds bit `from` (the words are little-endian, so bit
  // i is bit i % 8 of byte i / 8). Most runs and tags end within them. They
  // reach at most into the word of nothing after the block's last, and have
  // no bits past the block's end (from <= count, and the map has room).
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t ahead;
  std::memcpy(&ahead, reinterpret_cast<const char*>(bits) + (from >> 3), sizeof ahead);
  ahead >>= from & 7;
  if (ahead != 0) return from + std::countr_zero(ahead);
  return NextMarkedFar(bits, from, count);
}

// What the reading thread converted ahead in a block (ConvertAhead.cpp).
struct AheadPart {
  int from = -1;  // the '<' the conversion ahead began at, or -1 for none
  int to = 0;     // the place it reached, where again nothing is open
  int out = 0;    // the bytes it wrote, in `text`
  // The scan's state it began in, as it assumed it, and the one it reached.
  ScanState assumed;
  ScanState ended;
  ListsBefore lists;  // NUMBERS: what it did to the lists open where it began
};

// What a block of the markup scan carries besides its bytes. The room of a
// block read ahead has space for the part of its scan done on the reading
// thread, which stays within a buffer's worth.
struct BlockRoom {
  explicit BlockRoom(bool ahead) : text(ahead ? new char[kTextRoom] : nullptr) {}
  static constexpr std::size_t kTextRoom = BufferSize + 64;
  BlockMap map;
  AheadPart ahead;
  std::unique_ptr<char[]> text;
};
