// Character references as HTML reads them (REFERENCES, NUMERIC).
#include "converter/core/ConvertEngine.h"
#include "platform/TextRules.h"

namespace {

// Reads what follows an '&' and writes either the value the symbol table lists for it, the
// character a number stands for, or the source bytes unchanged. Reference tells the named and
// numeric forms apart; both then run CollectReference, which keeps an upper-cased copy in name_
// for the lookup and the bytes as read in ref_ for writing back, and EndReference, which must come
// after it. The bool results are false once the input has run out.
constexpr scan::ByteSet MakeRange(std::initializer_list<std::pair<int, int>> ranges) {
  scan::ByteSet s{};
  for (auto [from, to] : ranges)
    for (int c = from; c <= to; ++c) s[c] = true;
  return s;
}
constexpr scan::ByteSet kNameBytes = MakeRange({{'0', '9'}, {'A', 'Z'}, {'a', 'z'}});
constexpr scan::ByteSet kDecimal = MakeRange({{'0', '9'}});
constexpr scan::ByteSet kHex = MakeRange({{'0', '9'}, {'A', 'F'}, {'a', 'f'}});

// Expects a hex digit. Setting bit 0x20 folds the case, so 'F' and 'f' both give 15.
unsigned DigitValue(int c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// What browsers make of the numeric references 0x80 to 0x9F: the
// windows-1252 characters; the five it leaves undefined stay as they are.
constexpr std::uint16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// One past the last code point; CollectReference holds larger numbers at this value.
constexpr std::uint32_t kTooLarge = 0x110000;

}  // namespace

bool TConvertEngine::Reference() {
  const int c = PeekByte();
  if (c == '#') {
    ++InPos;
    return NumericReference();
  }
  if (c < 0 || !kNameBytes[c]) {  // no reference: the '&' is text
    PutTextByte('&');
    return c >= 0;
  }
  std::size_t length = 0;
  bool spilled = false;
  const int end = CollectReference(kNameBytes, length, true, spilled, nullptr, 0);
  const bool more = EndReference(length, spilled, [&](bool semicolon) { WriteAsItStands(length, semicolon); });
  return end >= 0 && more;
}

bool TConvertEngine::NumericReference() {
  std::size_t length = 0;
  name_[length] = ref_[length] = '#';
  ++length;
  int c = PeekByte();
  const bool hex = c == 'x' || c == 'X';
  if (hex) {
    // Stored in upper case whichever was read, so "&#xE9" and "&#XE9" look up the same name.
    name_[length] = 'X';
    ref_[length] = static_cast<char>(c);
    ++length;
    ++InPos;
    c = PeekByte();
  }
  const scan::ByteSet& digits = hex ? kHex : kDecimal;
  // The byte is only peeked at, so for "&#xg" the text "&#x" is written and 'g' is read as usual.
  if (c < 0 || !digits[c]) {  // no digit: no reference, its bytes are text
    WriteAsItStands(length, false);
    return c >= 0;
  }
  std::uint32_t value = 0;
  bool spilled = false;
  // With NUMERIC on, digits beyond refKeep_ needn't be kept, since the value alone decides what is
  // written.
  const int end = CollectReference(digits, length, !rules_.numeric, spilled, &value, hex ? 16 : 10);
  const bool more = EndReference(length, spilled, [&](bool semicolon) {
    if (rules_.numeric)
      WriteCodePoint(value);
    else
      WriteAsItStands(length, semicolon);
  });
  return end >= 0 && more;
}

int TConvertEngine::CollectReference(const scan::ByteSet& set, std::size_t& length, bool asItStands,
                                     bool& spilled, std::uint32_t* value, unsigned base) {
  for (;;) {
    const int c = PeekByte();
    if (c < 0 || !set[c]) return c;
    ++InPos;
    // The cap keeps a long run of digits from wrapping round to a valid character: even 0x110000 *
    // 16 + 15 fits in 32 bits, and a capped value stays capped.
    if (value != nullptr) *value = std::min(*value * base + DigitValue(c), kTooLarge);
    if (spilled) {
      PutTextByte(static_cast<unsigned char>(c));
    } else if (length < refKeep_) {
      name_[length] = static_cast<char>(kUpperCase[c]);
      ref_[length] = static_cast<char>(c);
    } else if (asItStands && length == refKeep_) {
      // Longer than any listed name: it is written as it stands, as it comes.
      WriteAsItStands(length, false);
      PutTextByte(static_cast<unsigned char>(c));
      spilled = true;
    }
    ++length;
  }
}

template <class Unlisted>
bool TConvertEngine::EndReference(std::size_t length, bool spilled, Unlisted unlisted) {
  const int next = PeekByte();
  const bool semicolon = next == ';';
  if (semicolon) ++InPos;
  std::string_view value;
  // A spilled name is already in the output, so no lookup may follow; only its ';' is left to
  // write.
  if (spilled) {
    if (semicolon) PutTextByte(';');
  } else if (length <= symbolKeep_ &&
             tables_.Symbols.LookupPadded(std::string_view(name_.data(), length), NameHash(length), value)) {
    PutValue(value);
  } else {
    unlisted(semicolon);
  }
  return next >= 0;
}

void TConvertEngine::WriteAsItStands(std::size_t length, bool semicolon) {
  PutTextByte('&');
  PutText(ref_.data(), std::min(length, refKeep_));
  if (semicolon) PutTextByte(';');
}

void TConvertEngine::WriteCodePoint(std::uint32_t value) {
  if (value == 0 || value >= kTooLarge || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  // For example, "&#150;" is 0x96, entry 22, and becomes 0x2013.
  if (value >= 0x80 && value <= 0x9F) value = kWindows1252[value - 0x80];
  std::string bytes;  // at most four: no allocation
  platform::EncodeUtf8(value, bytes);
  PutText(bytes.data(), bytes.size());
}
