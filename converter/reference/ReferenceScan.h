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
#include <string>

#include "converter/core/INIFile.h"
#include "converter/core/Rules.h"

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

// REFERENCES: the reference after the '&' at `pos - 1`, as HTML reads it:
// writes what it gives and moves `pos` past it.
inline void ReferenceReference(const std::string& src, std::size_t& pos, const Tables& tables, const Rules& rules,
                               std::string& out) {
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
      out += '&';
      out += src.substr(pos, end - pos);
      pos = end;
      return;
    }
  } else {
    while (end < src.size() && isAlnum(src[end])) ++end;
    if (end == pos) {  // no name: the '&' is text
      out += '&';
      return;
    }
  }
  const std::string name = src.substr(pos, end - pos);
  const bool semicolon = end < src.size() && src[end] == ';';
  pos = semicolon ? end + 1 : end;
  if (ReferenceListed(tables.Symbols, name)) {
    out += ReferenceLookup(tables.Symbols, name);
  } else if (numeric && rules.numeric) {
    std::uint64_t value = 0;
    for (std::size_t i = hex ? 2 : 1; i < name.size(); ++i) {
      const char c = name[i];
      const unsigned digit = isDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
      value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    out += ReferenceCodePoint(value);
  } else {
    out += '&' + name + (semicolon ? ";" : "");
  }
}

inline std::string ReferenceMarkup(const std::string& src, const Tables& tables) {
  const Rules rules = RulesOf(tables.RuleEntries);
  std::string out;
  std::size_t pos = 0;
  std::size_t preDepth = 0;  // [PRE] elements open
  std::string preBreak;      // the outermost one's bytes
  auto more = [&] { return pos < src.size(); };
  auto next = [&] { return static_cast<unsigned char>(src[pos++]); };
  while (more()) {
    unsigned char c = next();
    if (preDepth > 0 && (c == 10 || c == 13)) {
      out += preBreak;
      if (c == 13 && more() && src[pos] == 10) ++pos;
    } else if (preDepth > 0 && c == 9) {
      out += '\t';
    } else if (c == 9 || c == 10 || c == 13) {
      out += ' ';
    } else if (c == 26) {
      out += '\r';
    } else if (c == '<') {
      if (!more()) break;
      unsigned char b = next();
      if (b == '<') {
        out += '<';
        --pos;
        continue;
      }
      if (b == 13 || b == 32 || (b >= '1' && b <= '9') || b >= 129) {
        out += '<';
        out += static_cast<char>(b);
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
      out += ReferenceLookup(tables.Tags, name);
      if (t != '>') {
        if (rules.quotes) {
          pos = ReferenceTagEnd(src, pos);
        } else {
          pos = src.find('>', pos);
          if (pos != std::string::npos) ++pos;
        }
        if (pos == std::string::npos) break;
      }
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
    } else if (c == '&' && rules.references) {
      ReferenceReference(src, pos, tables, rules, out);
    } else if (c == '&') {
      std::string name;
      bool ended = true;
      unsigned char t = 0;
      while (more()) {
        t = next();
        if (t == ';' || t == '>' || t == 32) {
          ended = false;
          break;
        }
        name += static_cast<char>(t);
      }
      if (ended) break;
      out += ReferenceLookup(tables.Symbols, name);
      if (t != ';') out += static_cast<char>(t);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (!out.empty()) out += "\r\n";
  return out;
}

}  // namespace reference
