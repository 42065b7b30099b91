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

// The blanks of HTML: space, tab, LF, form feed, CR.
bool IsHtmlBlank(int c) { return c == 32 || c == 9 || c == 10 || c == 12 || c == 13; }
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

}  // namespace

void TConvertEngine::PrepareListsAndImages() {
  if (!rules_.numbers && !rules_.images) return;
  special_ = true;
  for (const auto& [name, element] : kElements)
    if (element == Element::kImage ? rules_.images : rules_.numbers) MarkSpecial(name);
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
  if (depth == 0 || depth > ListState::kDepth || ((lists.ordered >> (depth - 1)) & 1) == 0) {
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
  item_ += std::to_string(lists.next[depth - 1]);  // at most 11 bytes: no allocation
  item_ += '.';
  item_.append(value.substr(end));
  const std::size_t n = item_.size();
  item_.resize(n + INIArray::ValueRoom);
  PutValue(std::string_view(item_.data(), n));
}

void TConvertEngine::AfterListTag(Element element, std::optional<std::int32_t> start) {
  ListState& lists = state_.lists;
  switch (element) {
    case Element::kOrderedList:
    case Element::kUnorderedList:
      if (lists.depth < ListState::kDepth && element == Element::kOrderedList) {
        lists.ordered = static_cast<std::uint8_t>(lists.ordered | (1u << lists.depth));
        lists.next[lists.depth] = start.value_or(1);
      }
      ++lists.depth;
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
        for (std::size_t k = i; k < lists.depth; ++k) lists.next[k] = 0;
        lists.ordered = static_cast<std::uint8_t>(lists.ordered & ((1u << i) - 1));
        lists.depth = i;
        return;
      }
      return;
    }
    case Element::kItem:
      if (lists.depth > 0 && lists.depth <= ListState::kDepth && ((lists.ordered >> (lists.depth - 1)) & 1) != 0) {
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
bool TConvertEngine::ReadAttributes(Element element, std::optional<std::int32_t>& start) {
  enum State { kBeforeName, kName, kAfterName, kBeforeValue };
  const std::string_view wanted = element == Element::kImage ? "alt" : "start";
  State state = kBeforeName;
  std::size_t nameLength = 0;
  bool matches = false;  // the name so far is the wanted one's beginning
  bool current = false;  // the attribute is the first of the wanted name
  bool taken = false;    // that attribute has been met
  auto beginName = [&] {
    nameLength = 0;
    matches = true;
    current = false;
    state = kName;
  };
  auto addName = [&](int c) {
    matches = matches && nameLength < wanted.size() && (c | 0x20) == wanted[nameLength];
    if (nameLength <= wanted.size()) ++nameLength;
  };
  auto endName = [&] {
    current = !taken && matches && nameLength == wanted.size();
    taken = taken || current;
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
        if (!AttributeValue(quote, current ? element : Element::kOther, start)) return false;
        current = false;
        state = kBeforeName;
        break;
      }
    }
  }
}

bool TConvertEngine::AttributeValue(int quote, Element taken, std::optional<std::int32_t>& start) {
  if (taken == Element::kImage) {
    if (!AltText(quote)) return false;
  } else {
    IntegerReader number;
    for (;;) {
      const int c = PeekByte();
      if (c < 0) return false;
      if (EndsValue(c, quote)) break;
      ++InPos;
      if (taken == Element::kOrderedList) number.Put(c);
    }
    if (taken == Element::kOrderedList) start = number.Value();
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
