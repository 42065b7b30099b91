#include "converter/core/BlockMap.h"

void BlockMap::Mark(const char* in, std::size_t count) {
  const int n = static_cast<int>(count);
  const int words = (n + 63) / 64;
  for (int k = 0; k < words; ++k) {
    std::uint64_t s = 0, c = 0;
    for (int j = 0; j < 4; ++j) {
      const bytes16::Vec v = bytes16::Load(in + 64 * k + 16 * j);
      s |= std::uint64_t{bytes16::Bits(bytes16::EqAny(v, scan::kTextStops))} << (16 * j);
      c |= std::uint64_t{bytes16::Bits(bytes16::Eq(v, '>'))} << (16 * j);
    }
    stops[k] = s;
    closes[k] = c;
  }
  // The bits past the block in its last word cut, and the word of nothing after it.
  if (n % 64 != 0) {
    const std::uint64_t inside = (std::uint64_t{1} << (n % 64)) - 1;
    stops[words - 1] &= inside;
    closes[words - 1] &= inside;
  }
  stops[words] = 0;
  closes[words] = 0;
}

const BlockMap& BlockMap::Empty() {
  static const BlockMap empty = [] {
    BlockMap m;
    std::memset(&m, 0, sizeof m);
    return m;
  }();
  return empty;
}

int NextMarkedFar(const std::uint64_t* bits, int from, int count) {
  // Words past the one after the block's last hold an earlier block's bits.
  if (from >= count) return count;
  // None in the word of `from` from bit `from` on: on from the next word.
  const int last = (count - 1) >> 6;
  int k = from >> 6;
  std::uint64_t w = bits[k] & (~std::uint64_t{0} << (from & 63));
  while (w == 0) {
    if (++k > last) return count;
    w = bits[k];
  }
  return 64 * k + std::countr_zero(w);
}
