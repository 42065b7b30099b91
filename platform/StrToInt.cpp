#include "platform/StrToInt.h"

namespace platform {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
  constexpr std::int64_t kMax = 2147483647;
  std::size_t i = 0;
  std::size_t n = text.size();
  int base = 10;
  bool negative = false;
  if (n > 0 && text[0] == '$') {
    base = 16;
    i = 1;
  } else if (n > 0 && (text[0] == 'X' || text[0] == 'x')) {
    base = 16;
    i = 1;
  } else if (n > 1 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) {
    base = 16;
    i = 2;
  } else if (n > 0 && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == n) return false;  // a sign or prefix with no digit after it

  // Accumulate in 64 bits and stop as soon as the value leaves the range, so
  // any number of digits is safe.
  const std::int64_t limit = negative ? kMax + 1 : kMax;
  std::int64_t acc = 0;
  for (; i < n; ++i) {
    int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return false;
    acc = acc * base + d;
    if (acc > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -acc : acc);
  return true;
}

}  // namespace platform
