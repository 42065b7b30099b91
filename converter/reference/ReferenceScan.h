// The executable statement of the markup scanner's rules: the scan written
// the plain way, one byte at a time over the whole text, names kept whole,
// tables searched from the first entry. Slow and obviously right. Every fast
// path of the engine is tested against it: the examples of the engine tests
// (tests/converter/core/cases/markup.txt) run through it and through the
// engine at every read size, and the engine's fuzz target holds the engine to
// it on any input, read in pieces of any size and read ahead.
//
// For the tests and the fuzz targets only; the programs never include it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "converter/core/Rules.h"
#include "converter/core/ScanState.h"
#include "converter/reference/ReferenceCharset.h"

namespace reference {

inline std::string ReferenceLookup(const INIArray& table, const std::string& name) {
  std::string key = UpperText(name);
  for (const INIArray::Entry item : table)
    if (item.Name == key) return std::string(item.Value);
  return std::string();
}

inline bool ReferenceListed(const INIArray& table, const std::string& name) {
  std::string key = UpperText(name);
  for (const INIArray::Entry item : table)
    if (item.Name == key) return true;
  return false;
}

// The place of the '<' that ends a [SKIP] element `name` at or after `from`:
// "</" + name in any letter case, then '>', '/' or a blank of HTML (space,
// tab, CR, LF, form feed).
inline std::size_t ReferenceSkipEnd(const std::string& src, std::size_t from, const std::string& name) {
  const std::string key = UpperText(name);
  for (std::size_t i = from; i + 2 + key.size() < src.size(); ++i) {
    if (src[i] != '<' || src[i + 1] != '/') continue;
    if (UpperText(src.substr(i + 2, key.size())) != key) continue;
    char t = src[i + 2 + key.size()];
    if (t == '>' || t == '/' || t == ' ' || t == '\t' || t == '\r' || t == '\n' || t == '\f')
      return i;
  }
  return std::string::npos;
}

// COMMENTS: where the comment that "<!--" opens before `from` ends (the
// place after it), or npos: right away at ">" or "->", else after the first
// "-->" or "--!>".
inline std::size_t ReferenceCommentEnd(const std::string& src, std::size_t from) {
  if (src.compare(from, 1, ">") == 0) return from + 1;
  if (src.compare(from, 2, "->") == 0) return from + 2;
  const std::size_t close = src.find("-->", from), bang = src.find("--!>", from);
  if (close == std::string::npos && bang == std::string::npos) return std::string::npos;
  return close <= bang ? close + 3 : bang + 4;
}

// QUOTES: the place after the '>' that ends a tag whose attributes begin at
// `from`, as HTML's tokenizer reads them, or npos.
inline std::size_t ReferenceTagEnd(const std::string& src, std::size_t from) {
  enum { kBeforeName, kName, kAfterName, kBeforeValue, kDoubleQuoted, kSingleQuoted, kUnquoted } state = kBeforeName;
  for (std::size_t i = from; i < src.size(); ++i) {
    const char c = src[i];
    const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    switch (state) {
      case kDoubleQuoted:
        if (c == '"') state = kBeforeName;
        continue;
      case kSingleQuoted:
        if (c == '\'') state = kBeforeName;
        continue;
      default:
        break;
    }
    if (c == '>') return i + 1;
    switch (state) {
      case kBeforeName:
        if (!blank && c != '/') state = kName;
        break;
      case kName:
      case kAfterName:
        if (c == '=') state = kBeforeValue;
        else if (c == '/') state = kBeforeName;
        else if (blank) state = kAfterName;
        else state = kName;
        break;
      case kBeforeValue:
        if (c == '"') state = kDoubleQuoted;
        else if (c == '\'') state = kSingleQuoted;
        else if (!blank) state = kUnquoted;
        break;
      case kUnquoted:
        if (blank) state = kBeforeName;
        break;
      default:
        break;
    }
  }
  return std::string::npos;
}

// NUMERIC: the UTF-8 bytes of the character a numeric reference stands for.
inline std::string ReferenceCodePoint(std::uint64_t value) {
  static const std::uint32_t kWindows1252[32] = {
      0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
      0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
  if (value >= 0x80 && value <= 0x9F) value = kWindows1252[value - 0x80];
  std::string out;
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
  return out;
}

// What the scan writes, as the output's lines (WHITESPACE) take it: one
// call of the scan each, split as the engine splits them.
struct LineEvent {
  enum Kind { kText, kValue, kPre } kind;
  std::string bytes;
};

// Where the scan's bytes go: the output as it stands, or with WHITESPACE the
// events that ReferenceLines makes the output of.
struct ReferenceOut {
  bool lines = false;
  std::size_t preDepth = 0;  // [PRE] elements open: text is [PRE] bytes in them
  std::string out;
  std::vector<LineEvent> events;

  void Text(const std::string& bytes) {
    if (!lines) {
      out += bytes;
    } else if (preDepth > 0) {
      events.push_back({LineEvent::kPre, bytes});
    } else if (!events.empty() && events.back().kind == LineEvent::kText) {
      events.back().bytes += bytes;  // the text's bytes read as one, however the scan cuts them
    } else {
      events.push_back({LineEvent::kText, bytes});
    }
  }
  void Text(char c) { Text(std::string(1, c)); }
  void Value(const std::string& bytes) {
    if (!lines)
      out += bytes;
    else
      events.push_back({LineEvent::kValue, bytes});
  }
  void PreBreak(const std::string& bytes) {
    if (!lines)
      out += bytes;
    else
      events.push_back({LineEvent::kPre, bytes});
  }
};

// WHITESPACE, EMPTYLINES and BULLETS: the output that the events give.
//
// The text's bytes (all of them read as one) are words and runs of blanks
// (space, tab, CR, LF); a run is one blank, written only between two bytes of
// one line when neither of them is a blank or a tab. A value's bytes and
// [PRE] bytes are kept as they are; in each, an LF (with the CR just before
// it in the same event) is a line break, of a value or of [PRE].
//
// BULLETS: a value's bytes after its last line break (or a whole value
// without one), at the start of a line, are its prefix; more such bytes
// that follow join it, as long as it stays within 34 bytes; longer, they
// are written as any bytes. A prefix waits past the value's line breaks
// that follow it, and stands at the start of the line of the next bytes,
// those line breaks dropped: a word, [PRE] bytes, a value's bytes without a
// line break in that value. It keeps a line of its own before a value whose
// bytes have a line break after them (a rule) and before a [PRE] line break.
// A prefix of one value's bytes that no words follow (a bullet alone) is
// dropped, with the line breaks after it, before a value whose prefix has a
// line break before it (the next item, or a nested list) and at the end;
// one that more bytes joined keeps a line of its own there.
//
// Then the limits: the line breaks between two lines that hold bytes (lines
// between them that hold none count as theirs) are written as their count,
// at most EMPTYLINES + 1, but at least up to the last [PRE] line break among
// them; none before the first line and none after the last. They are written
// CR LF, or LF when the last line break read before that line's bytes were
// placed had no CR.
inline std::string ReferenceLines(const std::vector<LineEvent>& events, const Rules& rules) {
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  auto isTextBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  struct Piece {
    bool blank;  // a run of the text's blanks
    std::string bytes;
  };
  struct Line {
    std::vector<bool> breaksBefore;  // each line break before it: of [PRE]?
    std::vector<Piece> pieces;
    bool crlf = true;
  };
  // A line's bytes, its blanks written where they stand between two bytes.
  auto bytesOf = [&](const std::vector<Piece>& pieces) {
    std::string out;
    bool blank = false;
    for (const Piece& p : pieces) {
      if (p.blank) {
        blank = true;
        continue;
      }
      if (blank && !out.empty() && !isBlank(out.back()) && !isBlank(p.bytes[0])) out += ' ';
      blank = false;
      out += p.bytes;
    }
    return out;
  };

  std::vector<Line> lines(1);
  bool lastCrlf = true;   // the form of the last line break read
  bool waiting = false;   // the current line holds a prefix and nothing else
  bool joined = false;    // more than one value's bytes make the prefix
  std::size_t dropped = 0;  // value line breaks after the waiting prefix
  auto line = [&]() -> Line& { return lines.back(); };
  auto holdsBytes = [&] {
    for (const Piece& p : line().pieces)
      if (!p.blank) return true;
    return false;
  };
  auto content = [&] { return !waiting && holdsBytes(); };
  auto newLine = [&](bool pre) {
    lines.emplace_back();
    line().breaksBefore.push_back(pre);
  };
  // The waiting prefix had no words: it goes, with the line breaks after it.
  auto dropPrefix = [&] {
    waiting = false;
    dropped = 0;
    line().pieces.clear();
  };
  // The waiting prefix stands where it is: its own line when line breaks
  // came after it, else the start of the current one.
  auto placePrefix = [&] {
    waiting = false;
    line().crlf = lastCrlf;
    if (dropped > 0) {
      lines.emplace_back();
      line().breaksBefore.assign(dropped, false);
      dropped = 0;
    }
  };
  auto put = [&](const std::string& bytes) {
    if (waiting) {  // the prefix joins these bytes, past the line breaks after it
      waiting = false;
      dropped = 0;
      line().crlf = lastCrlf;
    } else if (!holdsBytes()) {
      line().crlf = lastCrlf;
    }
    line().pieces.push_back({false, bytes});
  };
  auto blank = [&] {
    if (!(waiting && dropped > 0)) line().pieces.push_back({true, ""});
  };
  auto lineBreak = [&](bool crlf, bool pre) {
    if (waiting && pre) placePrefix();
    lastCrlf = crlf;
    while (!line().pieces.empty() && line().pieces.back().blank) line().pieces.pop_back();
    if (content())
      newLine(pre);
    else if (waiting)
      ++dropped;
    else
      line().breaksBefore.push_back(pre);
  };
  auto prefixBytes = [&](const std::string& tail, bool broke) {
    if (!rules.bullets || content()) {
      put(tail);
      return;
    }
    if (waiting && broke) {
      if (joined)
        placePrefix();
      else
        dropPrefix();
    }
    std::vector<Piece> grown = line().pieces;
    grown.push_back({false, tail});
    if (bytesOf(grown).size() > LineState::kPrefixRoom) {
      if (waiting) placePrefix();
      if (content() || tail.size() > LineState::kPrefixRoom) {
        put(tail);
        return;
      }
    }
    joined = waiting;
    if (waiting) dropped = 0;
    waiting = true;
    line().pieces.push_back({false, tail});
  };

  for (std::size_t i = 0; i < events.size(); ++i) {
    const LineEvent& e = events[i];
    if (e.kind == LineEvent::kText) {
      for (std::size_t at = 0; at < e.bytes.size();) {
        std::size_t end = at;
        const bool blanks = isTextBlank(e.bytes[at]);
        while (end < e.bytes.size() && isTextBlank(e.bytes[end]) == blanks) ++end;
        if (blanks)
          blank();
        else
          put(e.bytes.substr(at, end - at));
        at = end;
      }
      continue;
    }
    const bool pre = e.kind == LineEvent::kPre;
    std::size_t start = 0;
    bool broke = false;
    for (std::size_t lf = e.bytes.find('\n'); lf != std::string::npos; lf = e.bytes.find('\n', start)) {
      const bool cr = lf > start && e.bytes[lf - 1] == '\r';
      const std::string bytes = e.bytes.substr(start, lf - start - (cr ? 1 : 0));
      if (!bytes.empty()) {
        if (waiting && dropped > 0) placePrefix();  // bytes that end a block stand apart
        put(bytes);
      }
      lineBreak(cr, pre);
      broke = true;
      start = lf + 1;
    }
    if (start == e.bytes.size()) continue;
    if (pre)
      put(e.bytes.substr(start));
    else
      prefixBytes(e.bytes.substr(start), broke);
  }
  if (waiting && joined) {
    dropped = 0;
    placePrefix();
  }
  if (waiting) dropPrefix();

  std::string out;
  bool started = false;
  std::size_t breaks = 0, kept = 0;
  for (const Line& l : lines) {
    for (bool pre : l.breaksBefore) {
      ++breaks;
      if (pre) kept = breaks;
    }
    const std::string bytes = bytesOf(l.pieces);
    if (bytes.empty()) continue;
    if (started) {
      const std::size_t n = std::max(kept, std::min<std::size_t>(breaks, rules.emptyLines + 1u));
      for (std::size_t k = 0; k < n; ++k) out += l.crlf ? "\r\n" : "\n";
    }
    out += bytes;
    started = true;
    breaks = kept = 0;
  }
  return out;
}

// REFERENCES: the reference after the '&' at `pos - 1`, as HTML reads it:
// writes what it gives and moves `pos` past it.
inline void ReferenceReference(const std::string& src, std::size_t& pos, const Tables& tables, const Rules& rules,
                               ReferenceOut& out) {
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isHex = [&](char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  auto isAlnum = [&](char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); };
  std::size_t end = pos;
  bool numeric = false, hex = false;
  if (end < src.size() && src[end] == '#') {
    numeric = true;
    ++end;
    if (end < src.size() && (src[end] == 'x' || src[end] == 'X')) {
      hex = true;
      ++end;
    }
    const std::size_t digits = end;
    while (end < src.size() && (hex ? isHex(src[end]) : isDigit(src[end]))) ++end;
    if (end == digits) {  // no digit: no reference, its bytes are text
      out.Text('&');
      for (std::size_t i = pos; i < end; ++i) out.Text(src[i]);
      pos = end;
      return;
    }
  } else {
    while (end < src.size() && isAlnum(src[end])) ++end;
    if (end == pos) {  // no name: the '&' is text
      out.Text('&');
      return;
    }
  }
  const std::string name = src.substr(pos, end - pos);
  const bool semicolon = end < src.size() && src[end] == ';';
  pos = semicolon ? end + 1 : end;
  if (ReferenceListed(tables.Symbols, name)) {
    out.Value(ReferenceLookup(tables.Symbols, name));
  } else if (numeric && rules.numeric) {
    std::uint64_t value = 0;
    for (std::size_t i = hex ? 2 : 1; i < name.size(); ++i) {
      const char c = name[i];
      const unsigned digit = isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
      value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    out.Text(ReferenceCodePoint(value));  // one character: its bytes at once
  } else {
    out.Text('&');
    for (char c : name) out.Text(c);
    if (semicolon) out.Text(';');
  }
}

// NUMBERS: an <ol>'s start as HTML reads an integer: blanks (space, tab,
// LF, form feed, CR), an optional '-' or '+', one digit or more, and nothing
// that follows counts; none without a digit, nor past the range of a 32-bit
// integer.
inline std::optional<std::int32_t> ReferenceInteger(const std::string& value) {
  std::size_t i = 0;
  while (i < value.size() && std::string(" \t\n\f\r").find(value[i]) != std::string::npos) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  std::string digits;
  while (i < value.size() && value[i] >= '0' && value[i] <= '9') digits += value[i++];
  if (digits.empty()) return std::nullopt;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 10) return std::nullopt;
  const std::int64_t magnitude = std::stoll(digits);
  const std::int64_t number = negative ? -magnitude : magnitude;
  if (number < INT32_MIN || number > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// An attribute of a tag whose attributes are src[from, to), as HTML's
// tokenizer reads them (names without regard to letter case): the first of
// the name `wanted`. A quoted value runs to its quote or to `to`, one
// without quotes to a blank or to `to`.
struct ReferenceAttribute {
  bool found = false;
  std::string value;
  bool toTheEnd = false;  // the value runs to `to`
};
inline ReferenceAttribute ReferenceFindAttribute(const std::string& src, std::size_t from, std::size_t to,
                                                 const std::string& wanted) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; };
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
  };
  std::size_t i = from;
  while (i < to) {
    while (i < to && (blank(src[i]) || src[i] == '/')) ++i;
    if (i >= to) break;
    std::string name(1, src[i++]);  // its first byte may be '='
    while (i < to && !blank(src[i]) && src[i] != '/' && src[i] != '=') name += src[i++];
    while (i < to && blank(src[i])) ++i;
    ReferenceAttribute attribute;
    attribute.found = true;
    if (i < to && src[i] == '=') {
      ++i;
      while (i < to && blank(src[i])) ++i;
      if (i < to && (src[i] == '"' || src[i] == '\'')) {
        const std::size_t close = src.find(src[i], i + 1);
        const std::size_t end = close == std::string::npos || close >= to ? to : close;
        attribute.value = src.substr(i + 1, end - i - 1);
        attribute.toTheEnd = end == to;
        i = end == to ? to : end + 1;
      } else {
        const std::size_t start = i;
        while (i < to && !blank(src[i])) ++i;
        attribute.value = src.substr(start, i - start);
        attribute.toTheEnd = i == to;
      }
    }
    if (lower(name) == wanted) return attribute;  // the first of a name counts
  }
  return ReferenceAttribute{};
}

// NUMBERS: the value of LI in an ordered list: the bytes after its last line
// break, less the blanks and tabs around them, are the bullet, and give way
// to the number and a dot; a value without a bullet stays as it is.
// How an item's number is written by its list's type ("1", "a", "A", "i",
// "I"; any other value is "1"): letters a, b, ... z, aa, ab... from 1 on;
// Roman numerals from 1 to 3999; decimal digits otherwise.
inline std::string ReferenceNumber(std::int32_t number, const std::string& type) {
  std::string out;
  if ((type == "a" || type == "A") && number >= 1) {
    for (std::int64_t k = number; k > 0; k = (k - 1) / 26) out.insert(out.begin(), static_cast<char>('a' + (k - 1) % 26));
  } else if ((type == "i" || type == "I") && number >= 1 && number <= 3999) {
    static const char* const kOnes[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const char* const kTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
    static const char* const kHundreds[] = {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"};
    out = std::string(static_cast<std::size_t>(number / 1000), 'm') + kHundreds[number / 100 % 10] +
          kTens[number / 10 % 10] + kOnes[number % 10];
  } else {
    return std::to_string(number);
  }
  if (type == "A" || type == "I") out = UpperText(out);
  return out;
}

inline std::string ReferenceNumberedItem(const std::string& value, const std::string& number) {
  const std::size_t line = value.rfind('\n');
  std::size_t begin = line == std::string::npos ? 0 : line + 1, end = value.size();
  while (begin < end && (value[begin] == ' ' || value[begin] == '\t')) ++begin;
  while (end > begin && (value[end - 1] == ' ' || value[end - 1] == '\t')) --end;
  if (begin == end) return value;
  return value.substr(0, begin) + number + "." + value.substr(end);
}

// NUMBERS: the lists open, each ordered or not, with its next item's number
// and its type.
// The first ListState::kDepth levels count: an item numbers when its list
// is an ordered one among them; a closing tag closes the innermost list of
// its kind and those inside it (without one open, nothing), but past that
// depth the innermost list, whatever its kind. A number past the largest
// 32-bit integer stays there.
struct ReferenceLists {
  struct List {
    bool ordered;
    std::int32_t next;
    std::string type;
  };
  std::vector<List> open;

  bool Numbered() const { return !open.empty() && open.size() <= ListState::kDepth && open.back().ordered; }
  std::string Number() const { return ReferenceNumber(open.back().next, open.back().type); }
  void Tag(const std::string& upper, std::optional<std::int32_t> start, const std::string& type) {
    if (upper == "OL") open.push_back({true, start.value_or(1), type});
    if (upper == "UL" || upper == "MENU") open.push_back({false, 0, ""});
    if (upper == "LI" && Numbered() && open.back().next < INT32_MAX) ++open.back().next;
    if (upper == "/OL" || upper == "/UL" || upper == "/MENU") {
      if (open.size() > ListState::kDepth) {
        open.pop_back();
        return;
      }
      for (std::size_t i = open.size(); i-- > 0;)
        if (open[i].ordered == (upper == "/OL")) {
          open.resize(i);
          return;
        }
    }
  }
};

// A byte `c` of text (src[pos - 1]), and what follows it that belongs to it:
// writes what it gives and moves `pos` past it. False when the input ends in
// the middle of a name. In an attribute value (IMAGES) src is the value: a
// name of a plain reference ends at its end too, unless the value ran to the
// end of the input (`cutByTheEnd`).
inline bool ReferenceTextByte(const std::string& src, std::size_t& pos, unsigned char c, const Tables& tables,
                              const Rules& rules, const std::string& preBreak, bool cutByTheEnd, ReferenceOut& out) {
  const bool more = pos < src.size();
  if (out.preDepth > 0 && (c == 10 || c == 13)) {
    out.PreBreak(preBreak);
    if (c == 13 && more && src[pos] == 10) ++pos;
  } else if (out.preDepth > 0 && c == 9) {
    out.Text('\t');
  } else if (c == 9 || c == 10 || c == 13) {
    // A blank; with WHITESPACE one of the text's blanks, as it stands.
    out.Text(rules.whitespace ? static_cast<char>(c) : ' ');
  } else if (c == 26) {
    out.Value("\r");  // a CR, as a table's value would write it
  } else if (c == '&' && rules.references) {
    ReferenceReference(src, pos, tables, rules, out);
  } else if (c == '&') {
    std::string name;
    bool ended = true;
    unsigned char t = 0;
    while (pos < src.size()) {
      t = static_cast<unsigned char>(src[pos++]);
      if (t == ';' || t == '>' || t == 32) {
        ended = false;
        break;
      }
      name += static_cast<char>(t);
    }
    if (ended && cutByTheEnd) return false;
    if (ReferenceListed(tables.Symbols, name)) out.Value(ReferenceLookup(tables.Symbols, name));
    if (!ended && t != ';') out.Text(static_cast<char>(t));
  } else {
    out.Text(static_cast<char>(c));
  }
  return true;
}

// With CHARSET the source is decoded first (ReferenceCharset.h), and may
// raise ENotValid as the engine does.
inline std::string ReferenceMarkup(const std::string& source, const Tables& tables) {
  const Rules rules = RulesOf(tables.RuleEntries);
  const std::string src = rules.charset ? ReferenceDecode(source, rules) : source;
  ReferenceOut out;
  out.lines = rules.whitespace;
  std::size_t pos = 0;
  std::size_t& preDepth = out.preDepth;  // [PRE] elements open
  std::string preBreak;                  // the outermost one's bytes
  ReferenceLists lists;                  // NUMBERS
  auto more = [&] { return pos < src.size(); };
  auto next = [&] { return static_cast<unsigned char>(src[pos++]); };
  while (more()) {
    unsigned char c = next();
    if (c == '<') {
      if (!more()) break;
      unsigned char b = next();
      if (b == '<') {
        out.Text('<');
        --pos;
        continue;
      }
      if (b == 13 || b == 32 || (b >= '1' && b <= '9') || b >= 129) {
        out.Text('<');
        out.Text(static_cast<char>(b));
        continue;
      }
      if (rules.comments && src.compare(pos - 1, 3, "!--") == 0) {
        pos = ReferenceCommentEnd(src, pos + 2);
        if (pos == std::string::npos) break;
        continue;
      }
      std::string name;
      unsigned char t = b;
      bool ended = false;
      while (t != 32 && t != '>' && t != 10 && t != 13) {
        name += static_cast<char>(t);
        if (!more()) {
          ended = true;
          break;
        }
        t = next();
      }
      if (ended) break;
      if (name == "!--") {
        std::string window(1, static_cast<char>(t));
        bool closed = false;
        while (more()) {
          window += src[pos++];
          if (window.size() > 3) window.erase(0, 1);
          if (window == "-->") {
            closed = true;
            break;
          }
        }
        if (!closed) break;
        continue;
      }
      const std::string upper = UpperText(name);
      if (ReferenceListed(tables.Tags, name)) {
        const std::string value = ReferenceLookup(tables.Tags, name);
        out.Value(rules.numbers && upper == "LI" && lists.Numbered() ? ReferenceNumberedItem(value, lists.Number())
                                                                    : value);
      }
      std::optional<std::int32_t> start;
      std::string type;
      if (t != '>') {
        const std::size_t attributes = pos;
        if (rules.quotes) {
          pos = ReferenceTagEnd(src, pos);
        } else {
          pos = src.find('>', pos);
          if (pos != std::string::npos) ++pos;
        }
        // IMAGES, NUMBERS: the attributes up to the '>' that ends the tag,
        // or to the end of the input; the alt text is written as far as it
        // goes.
        const std::size_t to = pos == std::string::npos ? src.size() : pos - 1;
        if (rules.images && upper == "IMG") {
          const ReferenceAttribute alt = ReferenceFindAttribute(src, attributes, to, "alt");
          const bool cut = alt.toTheEnd && pos == std::string::npos;
          for (std::size_t at = 0; at < alt.value.size();) {
            const unsigned char b = static_cast<unsigned char>(alt.value[at++]);
            if (!ReferenceTextByte(alt.value, at, b, tables, rules, preBreak, cut, out)) break;
          }
        }
        if (rules.numbers && upper == "OL") {
          const ReferenceAttribute value = ReferenceFindAttribute(src, attributes, to, "start");
          if (value.found) start = ReferenceInteger(value.value);
          type = ReferenceFindAttribute(src, attributes, to, "type").value;
        }
        if (pos == std::string::npos) break;
      }
      if (rules.numbers) lists.Tag(upper, start, type);
      const bool opens = ReferenceListed(tables.PreTags, name);
      if (opens) {
        if (preDepth++ == 0) preBreak = ReferenceLookup(tables.PreTags, name);
      } else if (preDepth > 0 && !name.empty() && name[0] == '/') {
        // The same rule as for [SKIP]: the name, then the end of the tag
        // name (space, CR, LF, '>'), '/', a tab or a form feed.
        std::string element = name.substr(1);
        const std::size_t tail = element.find_first_of("/\t\f");
        if (tail != std::string::npos) element.resize(tail);
        if (ReferenceListed(tables.PreTags, element)) --preDepth;
      }
      if (ReferenceListed(tables.SkipTags, name)) {
        pos = ReferenceSkipEnd(src, pos, name);
        if (pos == std::string::npos) break;
        continue;
      }
      if (opens && more()) {  // a line break right after the opening tag goes
        if (src[pos] == 10) {
          ++pos;
        } else if (src[pos] == 13) {
          ++pos;
          if (more() && src[pos] == 10) ++pos;
        }
      }
    } else if (!ReferenceTextByte(src, pos, c, tables, rules, preBreak, true, out)) {
      break;
    }
  }
  std::string text = rules.whitespace ? ReferenceLines(out.events, rules) : out.out;
  if (!text.empty()) text += "\r\n";
  return text;
}

}  // namespace reference
