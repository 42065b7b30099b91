#include "converter/core/EntryLine.h"

#include <cstdint>

#include "converter/core/UpperCase.h"
#include "platform/StrToInt.h"

namespace {

using platform::IsBlank;

// The byte a value token stands for, or -1 when the token is dropped (no
// number, or outside 0 to 255). The token is trimmed and not upper-cased:
// TryStrToInt reads "x" and the hexadecimal digits "a" to "f" as their
// capitals, and upper-casing turns no other byte into one it accepts, so the
// result is that of the upper-cased token.
int ValueByte(const char* token, std::size_t n) {
  // The common case first: up to three decimal digits.
  if (n - 1 < 3) {
    int v = 0;
    std::size_t i = 0;
    for (; i < n && token[i] >= '0' && token[i] <= '9'; ++i) v = v * 10 + (token[i] - '0');
    if (i == n) return v <= 255 ? v : -1;
  }
  std::int32_t number = 0;
  if (platform::TryStrToInt(std::string_view(token, n), number) && number >= 0 && number <= 255)
    return number;
  return -1;
}

}  // namespace

// The name up to the first '=', trimmed and upper-cased; the values
// separated by ',', each trimmed.
void ReadEntry(INIArray& table, char* begin, char* end) {
  char* equals;
  char* nameEnd = NameEnd(begin, end, equals);
  for (char* q = begin; q < nameEnd; ++q) *q = UpperChar(*q);

  // Every token that gives a byte is at least one byte long, so the bytes
  // written never overtake the text still to be read.
  char* value = equals ? equals + 1 : end;
  char* out = value;
  for (char* p = value; p < end;) {
    while (p < end && IsBlank(*p)) ++p;
    char* token = p;
    // The common token, one to three digits right before the ',' or the
    // end, is converted as it is scanned; any other goes to ValueByte.
    unsigned number = 0;
    for (int digits = 0; digits < 3 && p < end; ++digits) {
      unsigned digit = static_cast<unsigned char>(*p - '0');
      if (digit > 9) break;
      number = number * 10 + digit;
      ++p;
    }
    int byte;
    if (p > token && (p == end || *p == ',')) {
      byte = number <= 255 ? static_cast<int>(number) : -1;
    } else {
      while (p < end && *p != ',') ++p;
      char* tokenEnd = p;
      while (tokenEnd > token && IsBlank(tokenEnd[-1])) --tokenEnd;
      byte = ValueByte(token, static_cast<std::size_t>(tokenEnd - token));
    }
    if (byte >= 0) *out++ = static_cast<char>(byte);
    if (p < end) ++p;  // the ','
  }
  INIArrayFiller::Append(table, std::string_view(begin, static_cast<std::size_t>(nameEnd - begin)),
                         std::string_view(value, static_cast<std::size_t>(out - value)));
}

void ReadEntryLines(INIArray& table, char* p, char* end) {
  while (p < end) {
    char* cr = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    char* lineEnd = cr != nullptr ? cr : end;
    char* next = cr == nullptr ? end : cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
    char* begin = p;
    LineContent(begin, lineEnd);
    if (begin != lineEnd) ReadEntry(table, begin, lineEnd);
    p = next;
  }
}
