// The hash of a table name, shared by the tables (which hash whole names) and
// the engine (which hashes a name while its bytes arrive). Both sides must
// give the same value for the same bytes, or lookups miss silently; hence one
// header, and a test that holds the two ways together.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The hash of a name: a word of eight bytes at a time (the last word filled
// up with zero bytes, little-endian), then its length.
inline constexpr std::uint64_t kNameHashStart = 0x9E3779B97F4A7C15ull;

inline std::uint64_t NameHashWord(std::uint64_t h, std::uint64_t word) {
  h = (h ^ word) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

// Up to eight bytes as a little-endian word, zero above `n`.
inline std::uint64_t NameHashLoad(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  return w;
}

inline std::uint64_t HashName(std::string_view name) {
  const char* p = name.data();
  std::size_t n = name.size();
  std::uint64_t h = kNameHashStart;
  for (; n >= 8; p += 8, n -= 8) h = NameHashWord(h, NameHashLoad(p, 8));
  if (n) h = NameHashWord(h, NameHashLoad(p, n));
  return h ^ name.size();
}

// HashName of the `n` bytes at `p`, read a whole word at a time: the bytes
// up to the next multiple of eight after `n` must be readable (their values
// do not matter). For the engine, whose name buffer has that room.
inline std::uint64_t HashNamePadded(const char* p, std::size_t n) {
  if constexpr (std::endian::native != std::endian::little) return HashName(std::string_view(p, n));
  std::uint64_t h = kNameHashStart;
  std::size_t i = 0;
  std::uint64_t w;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&w, p + i, 8);
    h = NameHashWord(h, w);
  }
  if (i < n) {
    std::memcpy(&w, p + i, 8);
    h = NameHashWord(h, w & (~std::uint64_t{0} >> (64 - 8 * (n - i))));
  }
  return h ^ n;
}

// HashName of a name of `n` bytes, at most sixteen, held in two words (the
// first eight bytes in `low`, little-endian); bytes past `n` do not matter.
inline std::uint64_t HashNameWords(std::uint64_t low, std::uint64_t high, std::size_t n) {
  std::uint64_t h = kNameHashStart;
  if (n >= 8) {
    h = NameHashWord(h, low);
    if (n > 8) h = NameHashWord(h, high & (~std::uint64_t{0} >> (128 - 8 * n)));
  } else if (n > 0) {
    h = NameHashWord(h, low & (~std::uint64_t{0} >> (64 - 8 * n)));
  }
  return h ^ n;
}
