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

#include <string>

#include "converter/core/INIFile.h"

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

inline std::string ReferenceMarkup(const std::string& src, const Tables& tables) {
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
        std::size_t gt = src.find('>', pos);
        if (gt == std::string::npos) break;
        pos = gt + 1;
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
