/*
 * Runs TryStrToInt over a table of accepted and refused texts, checking both the returned flag and
 * the output variable. Accepted texts must give their exact value, and refused ones must leave the
 * variable as it was.
 */
#include <gtest/gtest.h>

#include "platform/StrToInt.h"

namespace {

struct Case {
  const char* text;
  bool ok;
  std::int32_t value;
};

// A sign goes with decimal digits only, and a hex prefix needs at least one digit after it: "$41"
// is 4 * 16 + 1 = 65.
TEST(StrToInt, AcceptsDecimalAndPrefixedHexOnly) {
  const Case cases[] = {
      {"0", true, 0},
      {"67", true, 67},
      {"067", true, 67},  // leading zeros are no octal prefix
      {"+5", true, 5},
      {"-1", true, -1},
      {"-0", true, 0},
      {"$41", true, 65},
      {"X41", true, 65},
      {"0X42", true, 66},
      {"$ff", true, 255},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$7FFFFFFF", true, 2147483647},
      {"0000000000000000000012", true, 12},
      // Outside the 32-bit range: fails, never wraps.
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$80000000", false, 0},
      {"$FFFFFFFF", false, 0},
      {"99999999999999999999999", false, 0},
      // Not a number.
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"X", false, 0},
      {"0X", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1 2", false, 0},
      {"1.5", false, 0},
      {"abc", false, 0},
      {"-$1", false, 0},
      {"+X1", false, 0},
      {"0X-1", false, 0},
      {"$1G", false, 0},
      {"00X1", false, 0},
      {"1=2", false, 0},
  };
  for (const Case& c : cases) {
    // No case expects 12345, so a refused text that still writes to `v` is noticed.
    std::int32_t v = 12345;
    EXPECT_EQ(platform::TryStrToInt(c.text, v), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(v, c.ok ? c.value : 12345) << '"' << c.text << '"';
  }
}

}  // namespace
