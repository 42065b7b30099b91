// The markup scan: runs of text, tags, comments and entities.
#include <bit>

#include "converter/core/ByteVector.h"
#include "converter/core/ConvertEngine.h"
#include "converter/core/ScanBytes.h"

namespace {

// A run of `n` bytes of text from `from` to `to`, sixteen bytes at a time,
// the bytes of kBlanked written as blanks. Bytes read past the run lie in
// the block or its slack; `to` needs room for 32 bytes past the run, and
// bytes stored past it are not counted: the next store overwrites them. Most
// runs are short, and their lengths vary from one to the next: the first 32
// bytes are copied whatever the length, which costs less than a branch that
// guesses wrong.
[[gnu::always_inline]] inline void CopyRunBlanked(const char* from, char* to, int n) {
  auto copy16 = [&](int i) {
    bytes16::Store(to + i, bytes16::Replace(bytes16::Load(from + i), scan::kBlanked, 32));
  };
  copy16(0);
  copy16(16);
  for (int i = 32; i < n; i += 16) copy16(i);
}

// The name that begins at `q`, read in one look: its sixteen bytes
// upper-cased into `upper`, and its length when one of `ends` ends it
// within them, else 16.
template <std::size_t N>
[[gnu::always_inline]] inline unsigned NameInSixteen(const char* q, const scan::Bytes<N>& ends, bytes16::Vec& upper) {
  const bytes16::Vec v = bytes16::Load(q);
  upper = bytes16::Upper(v);
  return static_cast<unsigned>(std::countr_zero(bytes16::Bits(bytes16::EqAny(v, ends)) | 0x10000u));
}

// Whether a quote lies in [from, to); the sixteen bytes from `from` on may
// be read. Without one, the first '>' ends a tag whatever its attributes.
inline bool HasQuote(const char* from, const char* to) {
  static constexpr scan::Bytes<2> kQuotes = {'"', '\''};
  for (const char* p = from; p < to; p += 16) {
    unsigned quotes = bytes16::Bits(bytes16::EqAny(bytes16::Load(p), kQuotes));
    if (to - p < 16) quotes &= (1u << (to - p)) - 1;
    if (quotes != 0) return true;
  }
  return false;
}

// The rest of a tag after its name, as HTML reads its attributes (QUOTES):
// a '>' within a value in quotes does not end the tag; an unclosed quote
// runs to the next one.
struct AttributeReader {
  enum State { kBetween, kName, kBeforeValue, kUnquoted, kQuoted };
  State state = kBetween;
  char quote = 0;

  // Reads [p, end): the place after the '>' that ends the tag, or nullptr
  // when the tag goes on past `end` (the state is kept for what follows).
  [[gnu::always_inline]] const char* Run(const char* p, const char* end) {
    while (p < end) {
      if (state == kQuoted) {  // nothing but the closing quote counts
        p = static_cast<const char*>(std::memchr(p, quote, static_cast<std::size_t>(end - p)));
        if (p == nullptr) return nullptr;
        ++p;
        state = kBetween;
        continue;
      }
      const char c = *p++;
      if (c == '>') return p;
      const bool blank = scan::kIsHtmlBlank[static_cast<unsigned char>(c)];
      switch (state) {
        case kBetween:
          state = blank || c == '/' ? kBetween : kName;
          break;
        case kName:
          state = c == '=' ? kBeforeValue : c == '/' ? kBetween : kName;
          break;
        case kBeforeValue:
          if (c == '"' || c == '\'') {
            quote = c;
            state = kQuoted;
          } else if (!blank) {
            state = kUnquoted;
          }
          break;
        case kUnquoted:
          if (blank) state = kBetween;
          break;
        case kQuoted:
          break;
      }
    }
    return nullptr;
  }
};

// Whether the upper-cased tag name of `length` bytes at `name` is "!--" and
// nothing more: a comment begins.
inline bool IsCommentName(const char* name, std::size_t length) {
  return length == 3 && std::memcmp(name, "!--", 3) == 0;
}

}  // namespace

template <const auto& kEnds>
[[gnu::always_inline]] inline int TConvertEngine::CollectName(std::size_t keep, std::size_t& length) {
  static constexpr scan::ByteSet terminators = scan::SetOf(kEnds);
  char* bytes = name_.data();
  if (length == 0 && InCount - InPos >= 16) {
    // name_ has room for sixteen bytes whatever `keep` is; bytes stored past
    // the name's end or past `keep` are never looked at.
    bytes16::Vec upper;
    const unsigned at = NameInSixteen(InBuf + InPos, kEnds, upper);
    bytes16::Store(bytes, upper);
    if (at < 16) {
      length = at;
      InPos += static_cast<int>(at) + 1;
      return static_cast<unsigned char>(InBuf[InPos - 1]);
    }
    length = 16;
    InPos += 16;
  }
  for (;;) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(InBuf);
    const unsigned char* p = in + InPos;
    const unsigned char* end = in + InCount;
    while (p < end) {
      const unsigned char c = *p++;
      if (terminators[c]) {
        InPos = static_cast<int>(p - in);
        return c;
      }
      if (length < keep) bytes[length] = static_cast<char>(kUpperCase[c]);
      ++length;
    }
    InPos = InCount;
    if (!NextBlock()) return -1;
  }
}

void TConvertEngine::PrepareMarkup() {
  // What is kept of a name: one byte more than the longest configured name
  // (a longer name cannot match), and enough to tell "!--" apart. The names
  // of [SKIP] and [PRE] count too, and the closing tag of a [PRE] name ("/"
  // + name).
  const INIArray& preTags = tables_.PreTags;
  const std::size_t preCloseLength = preTags.Count() > 0 ? preTags.MaxNameLength() + 1 : 0;
  tagKeep_ = std::max({tables_.Tags.MaxNameLength(), tables_.SkipTags.MaxNameLength(), preCloseLength,
                       std::size_t{3}}) +
             1;
  name_.assign(tagKeep_ + 16, '\0');
  rules_ = RulesOf(tables_.RuleEntries);
  state_.lines.on = rules_.whitespace;
  PrepareSpecialTags();
  PrepareListsAndImages();
}

void TConvertEngine::ConvertMarkup() {
  PrepareMarkup();
  // A file long enough to be read ahead is converted ahead too. Nothing
  // changes the tables once two threads look at them: the lines the loader
  // set aside are read first.
  if (reader_.ReadingAhead()) {
    tables_.Symbols.ReadSetAside();
    try {
      ahead_.reset(new TConvertEngine(tables_, AheadOnly{}));
      ahead_->PrepareMarkup();
    } catch (const std::bad_alloc&) {
      ahead_.reset();  // the scan does it all
    }
  }
  reader_.SetPreparer(this);
  UseRoom();
  MarkupLoop();
}

void TConvertEngine::UseRoom() {
  if (InCount == 0) {  // an empty first block
    map_ = &BlockMap::Empty();
    aheadFrom_ = -1;
    return;
  }
  const BlockRoom& room = reader_.RoomOfCurrent();
  map_ = &room.map;
  aheadFrom_ = room.ahead.from;
}

void TConvertEngine::MarkupLoop() {
  for (;;) {
    if (full_) return;
    if (state_.AtRestButLinesAndLists()) {
      if (state_.lines.on)
        CommonSteps<true>();
      else
        CommonSteps<false>();
      // At the '<' converted from ahead, what was converted may be taken.
      if (InPos == aheadFrom_) {
        TakeAhead();
        continue;
      }
      Settle();
    }
    const int stop = state_.preDepth == 0 ? CopyText() : CopyPreText();
    if (stop < 0) {
      if (state_.AtRestButLinesAndLists()) Settle();
      if (!NextBlock()) return;
      continue;
    }
    ++InPos;
    if (!Step(static_cast<unsigned char>(stop))) return;
  }
}

// The common steps, a run of text and a tag read in one look that is nothing
// but its replacement, done as the steps of MarkupLoop do them (Tag,
// TagNamed) but with the scan's place and the output's count in locals. The
// members are changed, as far as the compiler knows, by every byte written
// through a char pointer: each step would wait for them to be stored and
// loaded again. This loop buys 30% on a 100 MB page with its reading thread
// and 5% on a 1 MB page (bench/compare.sh, 2027-01-02). Anything else ends it
// before any of its effects, at a stop or at the block's end, and MarkupLoop
// takes it from there. With WHITESPACE (`kLines`) the text and the values go
// to the output's lines, their common cases written here (QuickText,
// QuickValue), the others through the lines' sink with the count stored.
template <bool kLines>
void TConvertEngine::CommonSteps() {
  const INIArray& tags = tables_.Tags;
  const char* const in = InBuf;
  char* const out = OutBuf;
  const int count = InCount;
  const std::uint64_t* const stops = map_->stops;
  const std::uint64_t* const closes = map_->closes;
  const int aheadFrom = aheadFrom_;
  const std::size_t tagKeep = tagKeep_;
  int pos = InPos;
  int outCount = OutCount;
  alignas(16) char key[32];
  for (;;) {
    const int stop = NextMarked(stops, pos, count);
    const int n = stop - pos;
    if constexpr (kLines) {
      // Room for the run, a line's breaks and a value, with what their
      // stores touch past them. Ends where the output nears its limit, as
      // below: converting ahead then ends there, before its room is full.
      if (n > FlushLimit - 128 - outCount) break;
      if (n > 0) {
        char* o = lines_.QuickText(state_.lines, in + pos, static_cast<std::size_t>(n), out + outCount);
        if (o == nullptr) {
          OutCount = outCount;
          lines_.Text(state_.lines, in + pos, static_cast<std::size_t>(n));
          outCount = OutCount;
          if (outCount > FlushLimit - 128) {
            pos = stop;
            break;
          }
        } else {
          outCount = static_cast<int>(o - out);
        }
      }
    } else {
      if (n > FlushLimit - 32 - outCount) break;
      CopyRunBlanked(in + pos, out + outCount, n);
      outCount += n;
    }
    pos = stop;
    if (pos >= count || in[pos] != '<' || count - pos - 1 < 16 || pos == aheadFrom) break;

    const char* q = in + pos + 1;
    if (scan::ReadAfterLt(static_cast<unsigned char>(q[0])) != scan::AfterLt::kName) break;
    bytes16::Vec upper;
    const unsigned length = NameInSixteen(q, scan::kTagNameEnds, upper);
    if (length == 16) break;
    bytes16::Store(key, upper);
    if (IsCommentName(key, length) || (key[0] == '!' && rules_.comments)) break;
    // No byte of a name is '>': the first '>' after the '<' closes the tag,
    // unless a quote before it opens an attribute value.
    int close = NextMarked(closes, pos + 1, count);
    if (close >= count) break;
    if (rules_.quotes && HasQuote(q + length, in + close)) {
      AttributeReader attributes;
      const char* after = attributes.Run(q + length + 1, in + count);
      if (after == nullptr) break;
      close = static_cast<int>(after - in) - 1;
    }
    if (length <= tagKeep) {
      const std::uint64_t hash = HashNameWords(bytes16::Word(upper, 0), bytes16::Word(upper, 1), length);
      if (MayBeSpecial(hash) && !QuickItem(key, length)) break;
      std::string_view value;
      if (tags.LookupPadded(std::string_view(key, length), hash, value)) {
        if constexpr (kLines) {
          if (!value.empty()) {
            char* o = lines_.QuickValue(state_.lines, value, out + outCount);
            if (o == nullptr) {
              OutCount = outCount;
              lines_.Value(state_.lines, value);
              outCount = OutCount;
            } else {
              outCount = static_cast<int>(o - out);
            }
          }
        } else {
          // The run before left room for 32 bytes.
          if (value.size() > 16) break;
          std::memcpy(out + outCount, value.data(), 16);
          outCount += static_cast<int>(value.size());
        }
      }
    }
    pos = close + 1;
  }
  InPos = pos;
  OutCount = outCount;
}

int TConvertEngine::CopyText() {
  const int stop = NextMarked(map_->stops, InPos, InCount);
  const char* p = InBuf + InPos;
  int n = stop - InPos;
  if (state_.lines.on) {
    lines_.Text(state_.lines, p, static_cast<std::size_t>(n));
    n = 0;
  }
  // In pieces up to the flush limit, each with room for what the copy may
  // store past it (the buffer's slack).
  while (n > 0) {
    if (OutCount >= FlushLimit && !Flush()) break;
    const int k = std::min(n, FlushLimit - OutCount);
    CopyRunBlanked(p, OutBuf + OutCount, k);
    OutCount += k;
    p += k;
    n -= k;
  }
  InPos = stop;
  return stop < InCount ? static_cast<unsigned char>(InBuf[stop]) : -1;
}

int TConvertEngine::CopyPreText() {
  const char* const from = InBuf + InPos;
  const char* const end = InBuf + InCount;
  const char* p = from;
  for (; end - p >= 16; p += 16) {
    const unsigned stops = bytes16::Bits(bytes16::EqAny(bytes16::Load(p), scan::kPreTextStops));
    if (stops != 0) {
      p += std::countr_zero(stops);
      break;
    }
  }
  static constexpr scan::ByteSet kStops = scan::SetOf(scan::kPreTextStops);
  if (end - p < 16)
    while (p < end && !kStops[static_cast<unsigned char>(*p)]) ++p;
  PutText(from, static_cast<std::size_t>(p - from));
  InPos = static_cast<int>(p - InBuf);
  return p < end ? static_cast<unsigned char>(*p) : -1;
}

bool TConvertEngine::Step(unsigned char c) {
  switch (c) {
    case 26:  // a CR, as a table's value would write it
      if (state_.lines.on)
        lines_.Value(state_.lines, "\r");
      else
        WriteByte(13);
      return true;
    case '<':
      return Tag();
    case '&':
      return Entity();
    default:  // 10 or 13, in a [PRE] element
      return LineBreakInPre(c);
  }
}

bool TConvertEngine::Tag() {
  const int b = PeekByte();
  if (b < 0) return false;
  switch (scan::ReadAfterLt(static_cast<unsigned char>(b))) {
    case scan::AfterLt::kAnotherLt:  // left for the loop to read again
      PutTextByte('<');
      return true;
    case scan::AfterLt::kLiteral:
      PutTextByte('<');
      PutTextByte(static_cast<unsigned char>(b));
      ++InPos;
      return true;
    case scan::AfterLt::kName:
      break;
  }
  if (b == '!' && rules_.comments) return BangTag();
  std::size_t length = 0;
  const int terminator = CollectName<scan::kTagNameEnds>(tagKeep_, length);
  return terminator >= 0 && TagNamed(length, terminator);
}

bool TConvertEngine::TagNamed(std::size_t length, int terminator) {
  if (IsCommentName(name_.data(), length)) return SkipComment();
  for (;;) {
    std::uint64_t hash = 0;
    bool special = false;
    Element element = Element::kOther;
    if (length <= tagKeep_) {
      hash = NameHash(length);
      special = MayBeSpecial(hash);
      if (special) element = ElementOf(Name(length));
      std::string_view value;
      if (tables_.Tags.LookupPadded(Name(length), hash, value)) {
        if (element == Element::kItem)
          PutItem(value);
        else
          PutValue(value);
      }
    }
    ListAttributes list;
    const bool attributes = element == Element::kOrderedList || element == Element::kImage;
    if (terminator != '>' && !(attributes ? ReadAttributes(element, list) : SkipPastClose())) return false;
    if (element != Element::kOther) AfterListTag(element, list);
    if (!special) {
      // "</pre/>", "</pre" + tab + ">": names that no filter holds.
      if (state_.preDepth > 0 && ClosesPre(Name(length))) --state_.preDepth;
      return true;
    }
    switch (AfterSpecialTag(Name(length), hash)) {
      case Special::kNone:
        return true;
      case Special::kEnded:
        return false;
      case Special::kSkip:
        break;
    }
    // The element's content is gone; its closing tag is handled as any tag
    // (it begins with '/', so it is no comment).
    terminator = SkipElement(length);
    if (terminator < 0) return false;
  }
}

bool TConvertEngine::Entity(int in) {
  // The entities' table is looked at from the first '&' on: its lines may
  // not be read yet, and a page without entities never needs them. A bound
  // on its names' length does as well as the longest: a longer name is
  // looked up and not found.
  if (symbolKeep_ == 0) {
    symbolKeep_ = tables_.Symbols.NameLengthBound() + 1;
    if (name_.size() < symbolKeep_ + 16) name_.resize(symbolKeep_ + 16, '\0');
    refKeep_ = symbolKeep_ + 2;  // and "#X" before a number's digits
    ref_.resize(refKeep_);
  }
  if (rules_.references) return Reference();
  std::size_t length = 0;
  const int terminator = CollectEntityName(length, in);
  if (terminator < 0) return false;
  if (length <= symbolKeep_) {
    std::string_view value;
    if (tables_.Symbols.LookupPadded(std::string_view(name_.data(), length), NameHash(length), value))
      PutValue(value);
  }
  if (terminator == ';') return true;
  if (in != kInText && EndsValue(terminator, in))
    --InPos;  // the value's end: its attribute reader reads it
  else
    PutTextByte(static_cast<unsigned char>(terminator));
  return true;
}

int TConvertEngine::CollectEntityName(std::size_t& length, int in) {
  switch (in) {
    case kInText:
      return CollectName<scan::kEntityNameEnds>(symbolKeep_, length);
    case '"':
      return CollectName<scan::kEntityNameEndsInDoubleQuotes>(symbolKeep_, length);
    case '\'':
      return CollectName<scan::kEntityNameEndsInSingleQuotes>(symbolKeep_, length);
    default:
      return CollectName<scan::kEntityNameEndsUnquoted>(symbolKeep_, length);
  }
}

int TConvertEngine::CollectTagName(std::size_t& length) { return CollectName<scan::kTagNameEnds>(tagKeep_, length); }

bool TConvertEngine::SkipPastClose() {
  if (rules_.quotes) return SkipAttributes();
  for (;;) {
    const int close = NextMarked(map_->closes, InPos, InCount);
    if (close < InCount) {
      InPos = close + 1;
      return true;
    }
    InPos = InCount;
    if (!NextBlock()) return false;
  }
}

// The comment ends at the first "-->" in the bytes from the name's
// terminator on. The terminator is never '-', so counting the dashes before
// each '>' finds the same place as sliding a three-byte window over them.
bool TConvertEngine::SkipComment() {
  int dashes = 0;
  for (;;) {
    const char* p = InBuf + InPos;
    const char* end = InBuf + InCount;
    for (; p < end; ++p) {
      if (*p == '-') {
        if (dashes < 2) ++dashes;
      } else if (*p == '>' && dashes == 2) {
        InPos = static_cast<int>(p + 1 - InBuf);
        return true;
      } else {
        dashes = 0;
      }
    }
    InPos = InCount;
    if (!NextBlock()) return false;
  }
}

bool TConvertEngine::BangTag() {
  // "!", "!-", "!--", as far as the bytes read go; short of a comment, the
  // name goes on from there.
  static constexpr char kOpens[] = "!--";
  std::size_t length = 0;
  while (length < 3) {
    const int c = PeekByte();
    if (c < 0) return false;
    if (c != kOpens[length]) break;
    name_[length++] = static_cast<char>(c);
    ++InPos;
  }
  if (length == 3) return SkipHtmlComment();
  const int terminator = CollectName<scan::kTagNameEnds>(tagKeep_, length);
  return terminator >= 0 && TagNamed(length, terminator);
}

// After "<!--", as HTML reads a comment: it ends at the first "-->" or
// "--!>", and right away at ">" or "->".
bool TConvertEngine::SkipHtmlComment() {
  enum State { kStart, kStartDash, kComment, kEndDash, kEnd, kEndBang, kDone };
  State state = kStart;
  for (;;) {
    const char* p = InBuf + InPos;
    const char* const end = InBuf + InCount;
    while (p < end) {
      if (state == kComment) {  // nothing but a dash changes anything
        p = static_cast<const char*>(std::memchr(p, '-', static_cast<std::size_t>(end - p)));
        if (p == nullptr) break;
      }
      const char c = *p++;
      const bool dash = c == '-', close = c == '>';
      switch (state) {
        case kStart:
          state = dash ? kStartDash : close ? kDone : kComment;
          break;
        case kStartDash:
          state = dash ? kEnd : close ? kDone : kComment;
          break;
        case kComment:  // a dash
          state = kEndDash;
          break;
        case kEndDash:
          state = dash ? kEnd : kComment;
          break;
        case kEnd:
          state = close ? kDone : c == '!' ? kEndBang : dash ? kEnd : kComment;
          break;
        case kEndBang:
          state = dash ? kEndDash : close ? kDone : kComment;
          break;
        case kDone:
          break;
      }
      if (state == kDone) {
        InPos = static_cast<int>(p - InBuf);
        return true;
      }
    }
    InPos = InCount;
    if (!NextBlock()) return false;
  }
}

bool TConvertEngine::SkipAttributes() {
  AttributeReader reader;
  for (;;) {
    if (const char* after = reader.Run(InBuf + InPos, InBuf + InCount)) {
      InPos = static_cast<int>(after - InBuf);
      return true;
    }
    InPos = InCount;
    if (!NextBlock()) return false;
  }
}
