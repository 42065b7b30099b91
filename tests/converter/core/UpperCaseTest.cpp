// The one upper-casing of the converter (ByteVectorTest holds the sixteen-byte
// one to it).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "converter/core/UpperCase.h"

namespace {

// Checks UpperChar on bytes at and just beyond the edges of the letter ranges, then counts the
// changes over all 256 byte values, so that an unlisted byte cannot change unnoticed, and checks
// UpperText on whole strings.
TEST(UpperChar, ChangesExactlyTheLatinAndCyrillicSmallLetters) {
  const std::pair<unsigned, unsigned> cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {0xE0, 0xC0}, {0xE5, 0xC5}, {0xE6, 0xC6},
      {0xFF, 0xDF}, {0xB8, 0xA8}, {'A', 'A'}, {'`', '`'}, {'{', '{'}, {'0', '0'},
      {0xB3, 0xB3}, {0xA8, 0xA8}, {0xC0, 0xC0}, {0x80, 0x80}, {0xDF, 0xDF}, {0, 0}};
  for (auto [in, out] : cases)
    EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(in))), out) << in;
  int changed = 0;
  for (int c = 0; c < 256; ++c) changed += UpperChar(static_cast<char>(c)) != static_cast<char>(c);
  // 26 Latin letters, and 33 Cyrillic: 32 from 0xE0 to 0xFF, plus 0xB8.
  EXPECT_EQ(changed, 26 + 33);
  EXPECT_EQ(UpperText(std::string("br\0\xE0x", 5)), std::string("BR\0\xC0X", 5));
  EXPECT_EQ(UpperText(""), "");
}

}  // namespace
