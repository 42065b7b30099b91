#include "converter/core/Utf8Text.h"

#include <cstdint>
#include <cstring>

#include "converter/core/ByteVector.h"

namespace utf8 {

Sequence Next(const unsigned char* p, std::size_t n, std::size_t& length) {
  const unsigned char b = p[0];
  if (b < 0x80) {
    length = 1;
    return Sequence::kValid;
  }
  // The bytes that follow the lead, and the range of the first of them
  // (narrower after E0, ED, F0 and F4: no overlong forms, no surrogates,
  // nothing past U+10FFFF).
  std::size_t follow;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    follow = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    follow = 2;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    follow = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    length = 1;
    return Sequence::kInvalid;
  }
  for (std::size_t i = 1; i <= follow; ++i) {
    if (i >= n) {
      length = n;
      return Sequence::kCut;
    }
    if (p[i] < lo || p[i] > hi) {
      length = i;
      return Sequence::kInvalid;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  length = follow + 1;
  return Sequence::kValid;
}

std::size_t ValidPrefix(const char* text, std::size_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    // Most of a page is ASCII: 32 bytes at a time, then eight, while none
    // has its high bit set (the 32: 3.4% of a 100 MB page's conversion to
    // 2.6%, perf record).
    while (n - i >= 32 && bytes16::Bits(bytes16::Or(bytes16::Load(p + i), bytes16::Load(p + i + 16))) == 0) i += 32;
    while (n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080u) != 0) break;
      i += 8;
    }
    if (i == n) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    if (Next(p + i, n - i, length) != Sequence::kValid) return i;
    i += length;
  }
  return n;
}

std::size_t Repair(const char* text, std::size_t n, bool last, std::string& out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < n) {
    const std::size_t valid = ValidPrefix(text + i, n - i);
    out.append(text + i, valid);
    i += valid;
    if (i == n) break;
    std::size_t length = 0;
    if (Next(p + i, n - i, length) == Sequence::kCut && !last) break;
    out += kReplacement;
    i += length;
  }
  return i;
}

}  // namespace utf8
