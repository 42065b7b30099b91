// Sixteen bytes at a time: the few vector operations the scanner and the
// loader use, written once for SSE2 (always there on x86-64) and once in
// plain C++ for every other processor. This is the only file of the core
// that names an intrinsic; ORV_PORTABLE_SCAN builds the plain twin on x86-64
// too, so that the tests hold both to the same results.
//
// A mask is a vector whose bytes are 0xFF (true) or 0 (false); Bits() turns
// it into a number whose bit i is byte i.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "converter/core/UpperCase.h"

#if defined(__SSE2__) && !defined(ORV_PORTABLE_SCAN)
#define ORV_BYTES16_SSE2 1
#include <emmintrin.h>
#endif

namespace bytes16 {

#ifdef ORV_BYTES16_SSE2

struct Vec {
  __m128i v;
};

inline Vec Load(const void* p) { return {_mm_loadu_si128(static_cast<const __m128i*>(p))}; }
inline void Store(void* p, Vec a) { _mm_storeu_si128(static_cast<__m128i*>(p), a.v); }
inline Vec Splat(unsigned char c) { return {_mm_set1_epi8(static_cast<char>(c))}; }
inline Vec Eq(Vec a, unsigned char c) { return {_mm_cmpeq_epi8(a.v, _mm_set1_epi8(static_cast<char>(c)))}; }
inline Vec Eq(Vec a, Vec b) { return {_mm_cmpeq_epi8(a.v, b.v)}; }
inline Vec Or(Vec a, Vec b) { return {_mm_or_si128(a.v, b.v)}; }
inline Vec And(Vec a, Vec b) { return {_mm_and_si128(a.v, b.v)}; }
inline unsigned Bits(Vec mask) { return static_cast<unsigned>(_mm_movemask_epi8(mask.v)); }
// The bytes of `a` where `mask` holds, the bytes of `b` elsewhere.
inline Vec Select(Vec mask, Vec a, Vec b) {
  return {_mm_or_si128(_mm_and_si128(mask.v, a.v), _mm_andnot_si128(mask.v, b.v))};
}
// A mask of the bytes from `low` to `high`, unsigned.
inline Vec InRange(Vec a, unsigned char low, unsigned char high) {
  const __m128i from = _mm_sub_epi8(a.v, _mm_set1_epi8(static_cast<char>(low)));
  const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
  return {_mm_cmpeq_epi8(_mm_min_epu8(from, span), from)};
}
// Bytes 0-7 (half 0) or 8-15 (half 1) as a little-endian word.
inline std::uint64_t Word(Vec a, int half) {
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(half == 0 ? a.v : _mm_unpackhi_epi64(a.v, a.v)));
}

#else

struct Vec {
  std::array<unsigned char, 16> b;
};

inline Vec Load(const void* p) {
  Vec a;
  std::memcpy(a.b.data(), p, 16);
  return a;
}
inline void Store(void* p, Vec a) { std::memcpy(p, a.b.data(), 16); }
inline Vec Splat(unsigned char c) {
  Vec a;
  a.b.fill(c);
  return a;
}
template <class F>
inline Vec Each(F f) {
  Vec r;
  for (int i = 0; i < 16; ++i) r.b[i] = f(i);
  return r;
}
inline Vec Eq(Vec a, unsigned char c) { return Each([&](int i) -> unsigned char { return a.b[i] == c ? 0xFF : 0; }); }
inline Vec Eq(Vec a, Vec b) { return Each([&](int i) -> unsigned char { return a.b[i] == b.b[i] ? 0xFF : 0; }); }
inline Vec Or(Vec a, Vec b) { return Each([&](int i) -> unsigned char { return a.b[i] | b.b[i]; }); }
inline Vec And(Vec a, Vec b) { return Each([&](int i) -> unsigned char { return a.b[i] & b.b[i]; }); }
inline unsigned Bits(Vec mask) {
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(mask.b[i] >> 7) << i;
  return bits;
}
inline Vec Select(Vec mask, Vec a, Vec b) {
  return Each([&](int i) -> unsigned char { return mask.b[i] ? a.b[i] : b.b[i]; });
}
inline Vec InRange(Vec a, unsigned char low, unsigned char high) {
  return Each([&](int i) -> unsigned char { return a.b[i] >= low && a.b[i] <= high ? 0xFF : 0; });
}
inline std::uint64_t Word(Vec a, int half) {
  std::uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = w << 8 | a.b[8 * half + i];
  return w;
}

#endif

// A mask of the bytes of `a` that are one of `bytes`.
template <std::size_t N>
inline Vec EqAny(Vec a, const std::array<unsigned char, N>& bytes) {
  Vec m = Eq(a, bytes[0]);
  for (std::size_t i = 1; i < N; ++i) m = Or(m, Eq(a, bytes[i]));
  return m;
}

// `a` with the bytes that are one of `bytes` replaced by `to`.
template <std::size_t N>
inline Vec Replace(Vec a, const std::array<unsigned char, N>& bytes, unsigned char to) {
  return Select(EqAny(a, bytes), Splat(to), a);
}

// UpperChar on each byte: a-z and 0xE0-0xFF lose 0x20, 0xB8 loses 0x10.
inline Vec Upper(Vec a) {
  const Vec latinOrCyrillic = Or(InRange(a, 'a', 'z'), InRange(a, 0xE0, 0xFF));
  const Vec yo = Eq(a, 0xB8);
  Vec less = Or(And(latinOrCyrillic, Splat(0x20)), And(yo, Splat(0x10)));
#ifdef ORV_BYTES16_SSE2
  return {_mm_sub_epi8(a.v, less.v)};
#else
  return Each([&](int i) -> unsigned char { return static_cast<unsigned char>(a.b[i] - less.b[i]); });
#endif
}

}  // namespace bytes16
