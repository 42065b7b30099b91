// The vector operations against their byte-by-byte meaning, for every byte
// value; the same file runs over the SSE2 and the plain build.
#include "converter/core/ByteVector.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using bytes16::Vec;

// The 256 byte values, sixteen vectors of them.
std::array<unsigned char, 256 + 16> AllBytes() {
  // The last load starts at 240 and ends with byte 255, so the sixteen spare bytes stay zero and
  // are not compared.
  std::array<unsigned char, 256 + 16> all{};
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  return all;
}

std::array<unsigned char, 16> Out(Vec v) {
  std::array<unsigned char, 16> out{};
  bytes16::Store(out.data(), v);
  return out;
}

TEST(ByteVector, UpperIsUpperCharForEveryByte) {
  const auto all = AllBytes();
  // Each byte's value equals its offset, so at + i is both the input byte and its index in
  // kUpperCase.
  for (int at = 0; at < 256; at += 16) {
    const auto out = Out(bytes16::Upper(bytes16::Load(all.data() + at)));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], kUpperCase[at + i]) << "byte " << at + i;
  }
}

TEST(ByteVector, MasksAndBitsFollowTheBytes) {
  const auto all = AllBytes();
  constexpr std::array<unsigned char, 3> kWanted = {'<', '&', 26};
  for (int at = 0; at < 256; at += 16) {
    const Vec v = bytes16::Load(all.data() + at);
    // Bit i of a mask answers for byte i of the vector: '<' is 60, so it shows as bit 12 of the
    // vector loaded at 48.
    const unsigned any = bytes16::Bits(bytes16::EqAny(v, kWanted));
    const unsigned range = bytes16::Bits(bytes16::InRange(v, '0', '9'));
    // These bounds are negative as signed chars, and SSE2 compares bytes as signed, so this range
    // checks that the order is unsigned.
    const unsigned high = bytes16::Bits(bytes16::InRange(v, 0xE0, 0xFF));
    for (int i = 0; i < 16; ++i) {
      const int b = at + i;
      EXPECT_EQ((any >> i) & 1, b == '<' || b == '&' || b == 26 ? 1u : 0u) << b;
      EXPECT_EQ((range >> i) & 1, b >= '0' && b <= '9' ? 1u : 0u) << b;
      EXPECT_EQ((high >> i) & 1, b >= 0xE0 ? 1u : 0u) << b;
    }
  }
}

TEST(ByteVector, ReplaceAndWordsKeepTheOtherBytesInPlace) {
  // Sixteen characters fill one vector, and the NUL makes 17. The literal is split because \x1A
  // would otherwise take the hex digit f into its escape.
  const char text[17] = "a\tb\nc\rd  e\x1A" "fghij";
  constexpr std::array<unsigned char, 3> kBreaks = {9, 10, 13};
  const Vec v = bytes16::Replace(bytes16::Load(text), kBreaks, ' ');
  const auto out = Out(v);
  EXPECT_EQ(std::string(out.begin(), out.end()), std::string("a b c d  e\x1A" "fghij"));
  std::uint64_t low, high;
  // Copying in native byte order makes the expected words match an eight-byte load at offsets 0
  // and 8.
  std::memcpy(&low, out.data(), 8);
  std::memcpy(&high, out.data() + 8, 8);
  EXPECT_EQ(bytes16::Word(v, 0), low);
  EXPECT_EQ(bytes16::Word(v, 1), high);
}

}  // namespace
