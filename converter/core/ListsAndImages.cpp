// Numbered lists (NUMBERS) and images' words (IMAGES): the few tags these
// rules look at, and the attributes of two of them. They leave the quick loop
// by their names' place in the special filter, so the rest of the scan pays
// nothing for them.
#include <limits>
#include <utility>

#include "converter/core/ConvertEngine.h"

namespace {

using Element = TagElement;

// The tags, as the scan collects their names (upper-cased), and what each is.
constexpr std::pair<std::string_view, Element> kElements[] = {
    {"OL", Element::kOrderedList},       {"UL", Element::kUnorderedList},
    {"MENU", Element::kUnorderedList},   {"/OL", Element::kOrderedListEnd},
    {"/UL", Element::kUnorderedListEnd}, {"/MENU", Element::kUnorderedListEnd},
    {"LI", Element::kItem},              {"IMG", Element::kImage},
};
// One more byte than the longest of those names: what a name must keep.
constexpr std::size_t kNameKeep = 6;

// One of the blanks of HTML (scan::kHtmlBlanks); the end (-1) is none.
bool IsHtmlBlank(int c) { return c >= 0 && scan::kIsHtmlBlank[static_cast<unsigned char>(c)]; }
// A blank or a tab, around a bullet.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An <ol>'s start as HTML reads an integer: blanks, an optional sign, and at
// least one digit; what follows the digits does not count. A value without
// digits, or one past the range of a 32-bit integer, is none.
class IntegerReader {
 public:
  void Put(int c) {
    const bool digit = c >= '0' && c <= '9';
    switch (phase_) {
      case kLead:
        if (IsHtmlBlank(c)) return;
        if (c == '-' || c == '+') {
          negative_ = c == '-';
          phase_ = kSign;
          return;
        }
        [[fallthrough]];
      case kSign:
        phase_ = digit ? kDigits : kDone;
        if (digit) Add(c);
        return;
      case kDigits:
        if (digit)
          Add(c);
        else
          phase_ = kDone;
        return;
      case kDone:
        return;
    }
  }
  std::optional<std::int32_t> Value() const {
    if (!digits_) return std::nullopt;
    const std::int64_t value = negative_ ? -magnitude_ : magnitude_;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(value);
  }

 private:
  // Past 2^32 the value is out of range whatever follows: it stays there.
  void Add(int c) {
    digits_ = true;
    magnitude_ = std::min<std::int64_t>(magnitude_ * 10 + (c - '0'), std::int64_t{1} << 32);
  }
  enum Phase { kLead, kSign, kDigits, kDone } phase_ = kLead;
  bool negative_ = false;
  bool digits_ = false;
  std::int64_t magnitude_ = 0;
};

// An item's number as its list's type writes it: letters a to z, then aa,
// ab... (from 1 on), or Roman numerals (1 to 3999), upper-case or not;
// outside their range, and for "1", in decimal digits.
void AppendNumber(std::string& out, std::int32_t number, std::uint8_t style) {
  const bool upper = style == ListState::kUpperAlpha || style == ListState::kUpperRoman;
  const char letterCase = upper ? 0 : 0x20;
  if ((style == ListState::kLowerAlpha || style == ListState::kUpperAlpha) && number >= 1) {
    char letters[8];  // 2^31 takes seven
    std::size_t n = 0;
    for (std::uint32_t k = static_cast<std::uint32_t>(number); k > 0; k = (k - 1) / 26)
      letters[n++] = static_cast<char>(('A' + (k - 1) % 26) | letterCase);
    while (n > 0) out += letters[--n];
    return;
  }
  if ((style == ListState::kLowerRoman || style == ListState::kUpperRoman) && number >= 1 && number <= 3999) {
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
    for (const auto& [value, numeral] : kNumerals)
      for (; number >= value; number -= value)
        for (const char* c = numeral; *c != 0; ++c) out += static_cast<char>(*c | letterCase);
    return;
  }
  out += std::to_string(number);  // at most 11 bytes: no allocation
}

// An <ol>'s type: one byte of "1aAiI", and nothing more.
std::uint8_t StyleOf(int byte, std::size_t length) {
  if (length != 1) return ListState::kDecimal;
  switch (byte) {
    case 'a':
      return ListState::kLowerAlpha;
    case 'A':
      return ListState::kUpperAlpha;
    case 'i':
      return ListState::kLowerRoman;
    case 'I':
      return ListState::kUpperRoman;
    default:
      return ListState::kDecimal;
  }
}

}  // namespace

void TConvertEngine::PrepareListsAndImages() {
  if (!rules_.numbers && !rules_.images) return;
  special_ = true;
  for (const auto& [name, element] : kElements)
    if (element == Element::kImage ? rules_.images : rules_.numbers) MarkSpecial(name);
  // An item that is not numbered is a tag as any other, unless [SKIP] or
  // [PRE] lists it: the quick loop may take it.
  plainItems_ = rules_.numbers && !tables_.SkipTags.Find("LI") && !tables_.PreTags.Find("LI");
  // The names must be kept whole to be told apart.
  if (tagKeep_ < kNameKeep) {
    tagKeep_ = kNameKeep;
    name_.assign(tagKeep_ + 16, '\0');
  }
}

TConvertEngine::Element TConvertEngine::ElementOf(std::string_view name) const {
  for (const auto& [listed, element] : kElements)
    if (name == listed) return (element == Element::kImage ? rules_.images : rules_.numbers) ? element : Element::kOther;
  return Element::kOther;
}

void TConvertEngine::PutItem(std::string_view value) {
  const ListState& lists = state_.lists;
  const std::uint64_t depth = lists.depth;
  if (!ItemIsNumbered()) {
    PutValue(value);
    return;
  }
  // The bullet: the bytes after the last line break, less the blanks and
  // tabs around them. A value without one numbers nothing.
  const std::size_t line = value.rfind('\n');
  std::size_t begin = line == std::string_view::npos ? 0 : line + 1;
  std::size_t end = value.size();
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin == end) {
    PutValue(value);
    return;
  }
  item_.assign(value.substr(0, begin));
  AppendNumber(item_, lists.next[depth - 1], lists.style[depth - 1]);
  item_ += '.';
  item_.append(value.substr(end));
  const std::size_t n = item_.size();
  item_.resize(n + INIArray::ValueRoom);
  PutValue(std::string_view(item_.data(), n));
}

void TConvertEngine::AfterListTag(Element element, const ListAttributes& list) {
  ListState& lists = state_.lists;
  switch (element) {
    case Element::kOrderedList:
    case Element::kUnorderedList:
      if (lists.depth < ListState::kDepth && element == Element::kOrderedList) {
        lists.ordered = static_cast<std::uint8_t>(lists.ordered | (1u << lists.depth));
        lists.next[lists.depth] = list.start.value_or(1);
        lists.style[lists.depth] = list.style;
      }
      ++lists.depth;
      if (aheadOnly_) listsBefore_.deepest = std::max(listsBefore_.deepest, lists.depth);
      return;
    case Element::kOrderedListEnd:
    case Element::kUnorderedListEnd: {
      // Past the depth told apart, the innermost list closes; within it, the
      // innermost list of the tag's kind and those inside it, and without
      // one open the tag does nothing.
      if (lists.depth > ListState::kDepth) {
        --lists.depth;
        return;
      }
      const unsigned ordered = element == Element::kOrderedListEnd ? 1 : 0;
      for (std::size_t i = lists.depth; i-- > 0;) {
        if (((lists.ordered >> i) & 1) != ordered) continue;
        for (std::size_t k = i; k < lists.depth; ++k) {
          lists.next[k] = 0;
          lists.style[k] = ListState::kDecimal;
        }
        lists.ordered = static_cast<std::uint8_t>(lists.ordered & ((1u << i) - 1));
        lists.depth = i;
        return;
      }
      // None of its kind open: converting ahead did not see the lists open
      // where it began, which a closing tag of unordered ones may close.
      if (aheadOnly_ && !ordered) {
        if (lists.depth == 0)
          ++listsBefore_.closed;
        else if (listsBefore_.reachedAfter == ListsBefore::kNever)
          listsBefore_.reachedAfter = listsBefore_.closed;
      }
      return;
    }
    case Element::kItem:
      if (ItemIsNumbered()) {
        std::int32_t& next = lists.next[lists.depth - 1];
        if (next < std::numeric_limits<std::int32_t>::max()) ++next;  // the last number stays
      }
      return;
    case Element::kImage:
    case Element::kOther:
      return;
  }
}

bool TConvertEngine::EndsValue(int c, int quote) const {
  if (quote != 0) return c == quote || (c == '>' && !rules_.quotes);
  return c == '>' || IsHtmlBlank(c);
}

// HTML's states between attributes: a name, the blanks after it, an '='
// before a value. A '>' ends the tag in each of them; values are read on
// their own. Of several attributes of one name the first counts.
bool TConvertEngine::ReadAttributes(Element element, ListAttributes& list) {
  enum State { kBeforeName, kName, kAfterName, kBeforeValue };
  // The names looked for: an <img>'s alt, an <ol>'s start and type.
  struct Wanted {
    std::string_view name;
    Attribute attribute;
  };
  static constexpr Wanted kImage[] = {{"alt", Attribute::kAlt}};
  static constexpr Wanted kList[] = {{"start", Attribute::kStart}, {"type", Attribute::kType}};
  const Wanted* const wanted = element == Element::kImage ? kImage : kList;
  const std::size_t count = element == Element::kImage ? 1 : 2;
  State state = kBeforeName;
  std::size_t nameLength = 0;
  unsigned matches = 0;  // bit k: the name so far begins wanted[k]'s
  unsigned taken = 0;    // bit k: wanted[k] has been met
  Attribute current = Attribute::kNone;  // the attribute whose value comes, if looked for
  auto beginName = [&] {
    nameLength = 0;
    matches = (1u << count) - 1;
    current = Attribute::kNone;
    state = kName;
  };
  auto addName = [&](int c) {
    for (std::size_t k = 0; k < count; ++k) {
      const std::string_view name = wanted[k].name;
      if (nameLength >= name.size() || (c | 0x20) != name[nameLength]) matches &= ~(1u << k);
    }
    if (nameLength <= 5) ++nameLength;  // past the longest name it no longer counts
  };
  auto endName = [&] {
    for (std::size_t k = 0; k < count; ++k)
      if ((matches >> k & 1) != 0 && nameLength == wanted[k].name.size() && (taken >> k & 1) == 0) {
        current = wanted[k].attribute;
        taken |= 1u << k;
      }
  };
  for (;;) {
    const int c = PeekByte();
    if (c < 0) return false;
    ++InPos;
    if (c == '>') return true;
    const bool blank = IsHtmlBlank(c);
    switch (state) {
      case kBeforeName:
        if (!blank && c != '/') {
          beginName();
          addName(c);
        }
        break;
      case kName:
        if (c == '=' || c == '/' || blank) {
          endName();
          state = c == '=' ? kBeforeValue : c == '/' ? kBeforeName : kAfterName;
        } else {
          addName(c);
        }
        break;
      case kAfterName:
        if (c == '=')
          state = kBeforeValue;
        else if (c == '/')
          state = kBeforeName;
        else if (!blank) {
          beginName();
          addName(c);
        }
        break;
      case kBeforeValue: {
        if (blank) break;
        const int quote = c == '"' || c == '\'' ? c : 0;
        if (quote == 0) --InPos;  // the value's first byte
        if (!AttributeValue(quote, current, list)) return false;
        current = Attribute::kNone;
        state = kBeforeName;
        break;
      }
    }
  }
}

bool TConvertEngine::AttributeValue(int quote, Attribute taken, ListAttributes& list) {
  if (taken == Attribute::kAlt) {
    if (!AltText(quote)) return false;
  } else {
    IntegerReader number;
    int first = -1;
    std::size_t length = 0;
    for (;;) {
      const int c = PeekByte();
      if (c < 0) return false;
      if (EndsValue(c, quote)) break;
      ++InPos;
      if (taken == Attribute::kStart) number.Put(c);
      if (length == 0) first = c;
      if (length < 2) ++length;
    }
    if (taken == Attribute::kStart) list.start = number.Value();
    if (taken == Attribute::kType) list.style = StyleOf(first, length);
  }
  // The closing quote is the value's; a '>' or a blank is the tag's.
  if (quote != 0 && PeekByte() == quote) ++InPos;
  return true;
}

// The alt text is text where the image stands: its blanks as the text's,
// in a [PRE] element its line breaks as that element's, byte 26 as a CR, and
// its references as they are read in text, up to the value's end.
bool TConvertEngine::AltText(int quote) {
  for (;;) {
    if (PeekByte() < 0) return false;
    const bool pre = state_.preDepth > 0;
    const char* const from = InBuf + InPos;
    const char* const end = InBuf + InCount;
    const char* p = from;
    for (; p < end; ++p) {
      const unsigned char b = static_cast<unsigned char>(*p);
      if (b == '&' || b == 26 || EndsValue(b, quote) || (pre && (b == 10 || b == 13))) break;
    }
    if (p > from) AltRun(from, static_cast<std::size_t>(p - from));
    InPos = static_cast<int>(p - InBuf);
    if (p == end) continue;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (EndsValue(c, quote)) return true;
    ++InPos;
    if (!(c == '&' ? Entity(quote) : Step(c))) return false;
  }
}

void TConvertEngine::AltRun(const char* p, std::size_t n) {
  if (state_.lines.on || state_.preDepth > 0) {
    PutText(p, n);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = static_cast<unsigned char>(p[i]);
    WriteByte(b == 9 || b == 10 || b == 13 ? 32 : b);  // as CopyText writes text
  }
}
