#include "converter/core/TextLines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "converter/core/ByteVector.h"
#include "converter/core/ScanBytes.h"

namespace {

using scan::kTextBlanks;
constexpr scan::ByteSet kIsTextBlank = scan::SetOf(kTextBlanks);

// What a blank of the text after them adds nothing to: a blank or a tab.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first byte from `p` on that is (`blank`) or is not one of the text's
// blanks, or `end`.
[[gnu::always_inline]] inline const char* Find(const char* p, const char* end, bool blank) {
  const unsigned flip = blank ? 0u : 0xFFFFu;
  for (; end - p >= 16; p += 16) {
    const unsigned hits = (bytes16::Bits(bytes16::EqAny(bytes16::Load(p), kTextBlanks)) ^ flip) & 0xFFFFu;
    if (hits != 0) return p + std::countr_zero(hits);
  }
  while (p < end && kIsTextBlank[static_cast<unsigned char>(*p)] != blank) ++p;
  return p;
}

// The end of the stretch from `p` (not a blank) that is written as it
// stands after a word: up to the first tab, CR or LF, or blank followed by
// another of the text's blanks or by the end. Most text is such a stretch:
// words with single blanks between them.
const char* EndOfPlainStretch(const char* p, const char* end) {
  static constexpr scan::Bytes<3> kOthers = {9, 10, 13};
  // Each look needs the byte after the sixteen too.
  for (; end - p > 16; p += 16) {
    const bytes16::Vec v = bytes16::Load(p);
    const unsigned others = bytes16::Bits(bytes16::EqAny(v, kOthers));
    const unsigned spaces = bytes16::Bits(bytes16::Eq(v, 32));
    const unsigned blankAfter = bytes16::Bits(bytes16::EqAny(bytes16::Load(p + 1), kTextBlanks));
    const unsigned stops = others | (spaces & blankAfter);
    if (stops != 0) return p + std::countr_zero(stops);
  }
  for (; p < end; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 32 ? p + 1 == end || kIsTextBlank[static_cast<unsigned char>(p[1])] : kIsTextBlank[c]) return p;
  }
  return p;
}

// Copies the stretch from `p` (not a blank) that EndOfPlainStretch would
// end to `o`, sixteen bytes at a time (past the stretch too); returns the
// stretch's end and moves `o` past its bytes. Reads 17 bytes past `end`.
[[gnu::always_inline]] inline const char* CopyPlainStretch(const char* p, const char* end, char*& o) {
  static constexpr scan::Bytes<3> kOthers = {9, 10, 13};
  for (;;) {
    const bytes16::Vec v = bytes16::Load(p);
    bytes16::Store(o, v);
    const unsigned spaces = bytes16::Bits(bytes16::Eq(v, 32));
    unsigned blankAfter = bytes16::Bits(bytes16::EqAny(bytes16::Load(p + 1), kTextBlanks));
    unsigned stops = bytes16::Bits(bytes16::EqAny(v, kOthers));
    const std::ptrdiff_t left = end - p;
    if (left <= 16) {
      // The end is a stop, and a blank before it is followed by the end.
      const unsigned within = (1u << left) - 1;
      blankAfter |= 1u << (left - 1);
      stops = (stops & within) | ~within;
    }
    stops |= spaces & blankAfter;
    if (stops != 0) {
      const int k = std::countr_zero(stops);
      o += k;
      return p + k;
    }
    p += 16;
    o += 16;
  }
}

}  // namespace

char* TextLines::QuickText(LineState& s, const char* p, std::size_t n, char* o) const {
  const char* const end = p + n;
  bool blank = s.blank;
  if (!s.content) {
    // The start of a line: quick when its breaks are a few CR LF. A blank
    // before its words counts after a prefix that waits with no line break
    // after it (Text).
    const char* const word = Find(p, end, false);
    const bool blankAfterPrefix = word > p && s.prefixLength > 0 && s.deferred == 0;
    if (word == end) {
      if (blankAfterPrefix) s.blank = true;
      return o;
    }
    const std::size_t breaks = BreaksToWrite(s);
    if (breaks > 8 || (breaks > 0 && !s.crlf)) return nullptr;
    static constexpr char kBreaks[16] = {13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10};
    std::memcpy(o, kBreaks, 16);
    o += 2 * breaks;
    if (s.prefixLength > 0) {
      std::memcpy(o, s.prefix, LineState::kPrefixRoom);
      o += s.prefixLength;
      blank = blank || blankAfterPrefix;
    }
    LineStarted(s);
    p = word;
  }
  // Mid-line: runs of blanks collapse into the one blank written before
  // the next word, unless the line ends in a blank already.
  bool endsInBlank = s.endsInBlank;
  while (p < end) {
    if (kIsTextBlank[static_cast<unsigned char>(*p)]) {
      blank = true;
      p = Find(p, end, false);
      if (p == end) break;
    }
    if (blank && !endsInBlank) *o++ = ' ';
    blank = false;
    endsInBlank = false;
    p = CopyPlainStretch(p, end, o);
  }
  s.blank = blank;
  s.endsInBlank = endsInBlank;
  return o;
}

char* TextLines::QuickValue(LineState& s, std::string_view v, char* o) const {
  const std::size_t n = v.size();
  if (n > 16 || n == 0) return nullptr;
  const bytes16::Vec bytes = bytes16::Load(v.data());
  const unsigned within = (1u << n) - 1;
  // The value's leading CR LF, and the bytes after them, which hold no LF.
  static constexpr char kBreaks[16] = {13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10, 13, 10};
  const unsigned same = bytes16::Bits(bytes16::Eq(bytes, bytes16::Load(kBreaks))) & within;
  const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(std::countr_one(same)), n) / 2;
  const unsigned tailWithin = within & ~((1u << (2 * k)) - 1);
  if ((bytes16::Bits(bytes16::Eq(bytes, 10)) & tailWithin) != 0) return nullptr;
  const std::size_t tail = n - 2 * k;
  if (k == 0) {
    // Bytes on the current line, or a bullet's at the start of one.
    if (s.content) {
      if (s.blank && !s.endsInBlank && !IsBlank(v[0])) *o++ = ' ';
      s.blank = false;
      bytes16::Store(o, bytes);
      o += n;
      s.endsInBlank = IsBlank(v[n - 1]);
      return o;
    }
    if (!rules_.bullets || s.prefixLength > 0) return nullptr;
  } else if (tail > 0 && (!rules_.bullets || s.prefixLength > 0)) {
    return nullptr;
  }
  if (k > 0) {
    // Line breaks, counted as Break counts them.
    s.blank = false;
    if (s.content) {
      s.content = false;
      s.breaks = k;
      s.keptBreaks = 0;
      s.crlf = true;
    } else if (s.prefixLength > 0) {
      s.deferred += k;
      s.crlf = true;
    } else if (s.started) {
      s.breaks += k;
      s.crlf = true;
    }  // else none at the start of the output
  }
  if (tail > 0) {
    // With BULLETS, a line's first bytes wait for its words (Tail).
    std::memcpy(s.prefix, v.data() + 2 * k, tail);
    s.prefixLength = static_cast<std::uint8_t>(tail);
    s.joined = false;
    s.blank = false;
    s.deferred = 0;
  }
  return o;
}

void TextLines::PutBreaks(const LineState& s, std::size_t count) {
  static constexpr char kBreaks[] = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";
  while (count > 0) {
    const std::size_t k = std::min<std::size_t>(count, 8);
    if (s.crlf)
      out_.Put(kBreaks, 2 * k);
    else
      for (std::size_t i = 0; i < k; ++i) out_.Put("\n", 1);
    count -= k;
  }
}

void TextLines::LineStarted(LineState& s) {
  s.breaks = 0;
  s.keptBreaks = 0;
  s.started = true;
  s.content = true;
  s.endsInBlank = s.prefixLength > 0 && IsBlank(s.prefix[s.prefixLength - 1]);
  s.prefixLength = 0;
  s.joined = false;
  s.deferred = 0;
}

std::size_t TextLines::BreaksToWrite(const LineState& s) const {
  if (!s.started) return 0;
  return std::max<std::size_t>(s.keptBreaks, std::min<std::size_t>(s.breaks, rules_.emptyLines + 1u));
}

void TextLines::Emit(LineState& s, const char* p, std::size_t n) {
  if (!s.content) {
    // The first bytes of a line: the breaks before them, as many as EMPTYLINES
    // allows, and the prefix that waited for them.
    PutBreaks(s, BreaksToWrite(s));
    if (s.prefixLength > 0) out_.Put(s.prefix, s.prefixLength);
    LineStarted(s);
  }
  if (s.blank && !s.endsInBlank && !IsBlank(p[0])) out_.Put(" ", 1);
  s.blank = false;
  out_.Put(p, n);
  s.endsInBlank = IsBlank(p[n - 1]);
}

void TextLines::Text(LineState& s, const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const char* const word = Find(p, end, false);
    const bool single = word == p + 1 && *p == ' ';
    if (word > p) {
      // A blank of the text waits for a byte on the same line: after bytes
      // written, or after a prefix with no line break between.
      if (s.content || (s.prefixLength > 0 && s.deferred == 0)) s.blank = true;
      if (word == end) break;
    }
    if (s.content) {
      // Mid-line: the stretch of words with single blanks goes out at once,
      // from the blank before it when that is the one to write. It ends in
      // a byte that is not a blank.
      const char* from = word;
      if (s.blank && !s.endsInBlank) {
        if (single)
          from = word - 1;
        else
          out_.Put(" ", 1);
      }
      s.blank = false;
      const char* const after = EndOfPlainStretch(word, end);
      out_.Put(from, static_cast<std::size_t>(after - from));
      s.endsInBlank = false;
      p = after;
      continue;
    }
    const char* const after = Find(word, end, true);
    Emit(s, word, static_cast<std::size_t>(after - word));
    p = after;
  }
}

void TextLines::Break(LineState& s, bool crlf, bool kept) {
  s.blank = false;  // none at the end of a line
  // A line of [PRE] stands after the bullet, on a line of its own.
  if (kept && s.prefixLength > 0) FlushPrefix(s);
  if (s.content) {
    s.content = false;
    s.breaks = 1;
    s.keptBreaks = kept ? 1 : 0;
  } else if (s.prefixLength > 0) {
    ++s.deferred;
  } else if (s.started) {
    ++s.breaks;
    if (kept) s.keptBreaks = s.breaks;
  } else {
    return;  // none at the start of the output
  }
  s.crlf = crlf;
}

void TextLines::FlushPrefix(LineState& s) {
  char bytes[LineState::kPrefixRoom];
  const std::size_t n = s.prefixLength;
  std::memcpy(bytes, s.prefix, n);
  const std::uint64_t deferred = s.deferred;
  s.prefixLength = 0;
  s.joined = false;
  s.deferred = 0;
  const bool blank = s.blank;
  s.blank = false;
  Emit(s, bytes, n);
  if (deferred > 0) {
    s.content = false;
    s.breaks = deferred;
  } else {
    s.blank = blank;
  }
}

void TextLines::Value(LineState& s, std::string_view v) { Lines(s, v, false); }

void TextLines::Pre(LineState& s, const char* p, std::size_t n) { Lines(s, std::string_view(p, n), true); }

void TextLines::Lines(LineState& s, std::string_view v, bool pre) {
  std::size_t start = 0;
  bool broke = false;
  for (std::size_t lf = v.find('\n'); lf != std::string_view::npos; lf = v.find('\n', start)) {
    std::size_t end = lf;
    const bool cr = end > start && v[end - 1] == '\r';
    if (cr) --end;
    if (end > start) {
      // Bytes with a line break after them end a block (a rule, say): a
      // prefix that waits past a line break keeps a line of its own.
      if (s.prefixLength > 0 && s.deferred > 0) FlushPrefix(s);
      Emit(s, v.data() + start, end - start);
    }
    Break(s, cr, pre);
    broke = true;
    start = lf + 1;
  }
  if (start == v.size()) return;
  if (pre)
    Emit(s, v.data() + start, v.size() - start);
  else
    Tail(s, v.substr(start), broke);
}

void TextLines::Tail(LineState& s, std::string_view tail, bool broke) {
  if (!rules_.bullets || s.content) {
    Emit(s, tail.data(), tail.size());
    return;
  }
  // A prefix that waits and a line break before this value: the item had no
  // words (the next item begins, or a nested list). A bullet alone goes; one
  // that other bytes joined (a reference's, say) keeps a line of its own.
  if (s.prefixLength > 0 && broke) {
    if (s.joined)
      FlushPrefix(s);
    else
      DropPrefix(s);
  }
  const bool gap = s.blank && s.prefixLength > 0 && !IsBlank(s.prefix[s.prefixLength - 1]) && !IsBlank(tail[0]);
  if (s.prefixLength + std::size_t{gap} + tail.size() > LineState::kPrefixRoom) {
    // Past what is held back: the bytes go out as any bytes of the line.
    if (s.prefixLength > 0) FlushPrefix(s);
    if (s.content || tail.size() > LineState::kPrefixRoom) {
      Emit(s, tail.data(), tail.size());
      return;
    }
  }
  // Bytes that join a prefix join it past the line breaks after it, as the
  // item's words would.
  s.joined = s.prefixLength > 0;
  if (gap) s.prefix[s.prefixLength++] = ' ';
  s.blank = false;
  s.deferred = 0;
  std::memcpy(s.prefix + s.prefixLength, tail.data(), tail.size());
  s.prefixLength = static_cast<std::uint8_t>(s.prefixLength + tail.size());
}

void TextLines::DropPrefix(LineState& s) {
  s.prefixLength = 0;
  s.joined = false;
  s.deferred = 0;
  s.blank = false;
}

void TextLines::End(LineState& s) {
  if (s.joined) {
    s.deferred = 0;
    FlushPrefix(s);
  }
  DropPrefix(s);
  s.breaks = 0;
  s.keptBreaks = 0;
  s.blank = false;
}
