// The one upper-casing of the converter: a-z and the Windows-1251 small
// Cyrillic letters (0xE0-0xFF, 0xB8) become capitals; every other byte stays.
// Every name comparison goes through it: configuration lines, tag and entity
// lookups, the file-extension test. ByteVector.h does the same to sixteen
// bytes at once, and a test holds the two to each other for every byte.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace upper_detail {
// Small letters and their capitals, matched by place: a-z, then the 33
// Russian letters of Windows-1251 in alphabet order (0xB8 between 0xE5 and 0xE6).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 0x61; c <= 0x7A; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  t[0xB8] = 0xA8;
  return t;
}
}  // namespace upper_detail

// UpperChar as a table, for loops that upper-case byte by byte.
inline constexpr std::array<unsigned char, 256> kUpperCase = upper_detail::MakeUpperTable();

inline char UpperChar(char c) { return static_cast<char>(kUpperCase[static_cast<unsigned char>(c)]); }

inline std::string UpperText(std::string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = UpperChar(text[i]);
  return out;
}
