// The bytes the markup scan reacts to. Each list is written once, here, and
// used both byte by byte (as a ByteSet) and sixteen bytes at a time (as a
// vector mask, ByteVector.h).
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

namespace scan {

template <std::size_t N>
using Bytes = std::array<unsigned char, N>;
using ByteSet = std::array<bool, 256>;

template <std::size_t N>
constexpr ByteSet SetOf(const Bytes<N>& bytes) {
  ByteSet s{};
  for (unsigned char b : bytes) s[b] = true;
  return s;
}

// What ends a run of text: a tag or comment, an entity, and byte 26 (which
// is written as CR).
inline constexpr Bytes<3> kTextStops = {'<', '&', 26};
// What ends a run of text inside a [PRE] element: its line breaks too.
inline constexpr Bytes<5> kPreTextStops = {'<', '&', 26, 10, 13};
// Text bytes written as a blank.
inline constexpr Bytes<3> kBlanked = {9, 10, 13};
// What ends a tag name, and an entity name.
inline constexpr Bytes<4> kTagNameEnds = {32, '>', 10, 13};
inline constexpr Bytes<3> kEntityNameEnds = {';', '>', 32};
// With IMAGES, an entity name in an attribute value ends at the value's end
// too: its quote, or for a value without quotes the blanks of HTML (space,
// tab, LF, form feed, CR) and '>'.
inline constexpr Bytes<4> kEntityNameEndsInDoubleQuotes = {';', '>', 32, '"'};
inline constexpr Bytes<4> kEntityNameEndsInSingleQuotes = {';', '>', 32, '\''};
inline constexpr Bytes<7> kEntityNameEndsUnquoted = {';', '>', 32, 9, 10, 12, 13};
// The blanks of HTML: space, tab, LF, form feed, CR (between attributes,
// in a declaration of the page's character set).
inline constexpr Bytes<5> kHtmlBlanks = {32, 9, 10, 12, 13};
inline constexpr ByteSet kIsHtmlBlank = SetOf(kHtmlBlanks);
// The text's blanks, a run of which WHITESPACE collapses into one.
inline constexpr Bytes<4> kTextBlanks = {32, 9, 10, 13};
// What may follow "</" + name where a [SKIP] or [PRE] element ends: '>', '/'
// and the blanks of HTML (space, tab, CR, LF, form feed).
inline constexpr Bytes<7> kElementEnds = {'>', '/', 32, 9, 13, 10, 12};

// A '<' followed by one of these starts no tag: both bytes are written as text.
constexpr ByteSet MakeLiteralAfterLt() {
  ByteSet s = SetOf(Bytes<2>{13, 32});
  for (int c = '1'; c <= '9'; ++c) s[c] = true;
  for (int c = 129; c <= 255; ++c) s[c] = true;
  return s;
}
inline constexpr ByteSet kLiteralAfterLt = MakeLiteralAfterLt();

// What the byte after a '<' makes of it.
enum class AfterLt { kAnotherLt, kLiteral, kName };
constexpr AfterLt ReadAfterLt(unsigned char b) {
  // A second '<' is read again by the scan: a run of n '<' before a tag
  // writes n - 1 of them.
  if (b == '<') return AfterLt::kAnotherLt;
  return kLiteralAfterLt[b] ? AfterLt::kLiteral : AfterLt::kName;
}

// The plain copy's changes: tabs become blanks; LF and 26 become CR.
inline constexpr Bytes<1> kPlainToBlank = {9};
inline constexpr Bytes<2> kPlainToCr = {10, 26};

// A byte's replacement in a table of all 256, from lists of bytes and what
// they become.
constexpr std::array<unsigned char, 256> MakeMap(std::initializer_list<std::pair<ByteSet, unsigned char>> changes) {
  std::array<unsigned char, 256> m{};
  for (int i = 0; i < 256; ++i) m[i] = static_cast<unsigned char>(i);
  for (const auto& [set, to] : changes)
    for (int i = 0; i < 256; ++i)
      if (set[i]) m[i] = to;
  return m;
}
// What the plain copy writes for each byte.
inline constexpr std::array<unsigned char, 256> kPlainMap = MakeMap({{SetOf(kPlainToBlank), 32}, {SetOf(kPlainToCr), 13}});

}  // namespace scan
