// Reads a file of markup examples, each an input and the text the markup
// scan makes of it, in the notation that the opening comment of
// tests/converter/core/cases/markup.txt describes (the engine tests run its
// examples; the engine's fuzz seeds are made from their inputs). A file that
// leaves the notation is refused with the line where it does.
#pragma once

#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct MarkupExample {
  int line = 0;        // the line of its "example" in the file
  std::string tables;  // as named by the last "tables" line before it
  std::string source;
  std::string text;    // the expected output, less the CR LF that ends every non-empty one
};

// What gtest prints of an example: where it is, not its bytes.
inline void PrintTo(const MarkupExample& example, std::ostream* os) { *os << "line " << example.line; }

struct MarkupExampleFile {
  std::vector<MarkupExample> examples;
  std::string error;  // empty, or the first fault of the file, with its line
};

namespace detail {

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One byte at `at` of `line`, itself or an escape, into `byte`; moves `at`
// past it. False on a byte the notation does not allow.
inline bool DecodeByte(const std::string& line, std::size_t& at, char& byte) {
  const unsigned char c = static_cast<unsigned char>(line[at]);
  if (c < 0x20 || c > 0x7E) return false;
  if (c != '\\') {
    byte = static_cast<char>(c);
    ++at;
    return true;
  }
  if (at + 1 >= line.size()) return false;
  const char e = line[at + 1];
  at += 2;
  switch (e) {
    case 'r': byte = '\r'; return true;
    case 'n': byte = '\n'; return true;
    case 't': byte = '\t'; return true;
    case 'f': byte = '\f'; return true;
    case '0': byte = '\0'; return true;
    case '\\': byte = '\\'; return true;
    case 'x': {
      if (at + 2 > line.size()) return false;
      const int high = HexDigit(line[at]), low = HexDigit(line[at + 1]);
      if (high < 0 || low < 0) return false;
      byte = static_cast<char>(high * 16 + low);
      at += 2;
      return true;
    }
    default: return false;
  }
}

// A COUNT of a repetition: digits, or "block" with an optional -N or +N.
inline bool ParseCount(const std::string& word, std::size_t block, std::size_t& count) {
  std::size_t at = 0;
  std::size_t base = 0;
  int sign = 0;
  if (word.compare(0, 5, "block") == 0) {
    base = block;
    at = 5;
    if (at == word.size()) {
      count = base;
      return true;
    }
    if (word[at] != '-' && word[at] != '+') return false;
    sign = word[at] == '-' ? -1 : 1;
    ++at;
  }
  if (at == word.size()) return false;
  std::size_t n = 0;
  for (; at < word.size(); ++at) {
    if (word[at] < '0' || word[at] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(word[at] - '0');
  }
  if (sign < 0 && n > base) return false;
  count = sign < 0 ? base - n : base + n;
  return true;
}

// Appends the bytes that `line` writes to `out`; false on a fault.
inline bool DecodeLine(const std::string& line, std::size_t block, std::string& out) {
  if (line.back() == ' ') return false;  // a blank at the end is written \x20
  std::size_t at = 0;
  while (at < line.size()) {
    if (line.compare(at, 2, "\\{") != 0) {
      char byte;
      if (!DecodeByte(line, at, byte)) return false;
      out += byte;
      continue;
    }
    const std::size_t space = line.find(' ', at + 2);
    if (space == std::string::npos) return false;
    std::size_t count = 0;
    if (!ParseCount(line.substr(at + 2, space - at - 2), block, count)) return false;
    at = space + 1;
    char byte;
    if (at >= line.size() || !DecodeByte(line, at, byte)) return false;
    if (at >= line.size() || line[at] != '}') return false;
    ++at;
    out.append(count, byte);
  }
  return true;
}

}  // namespace detail

// Reads the examples of the file at `path`; `block` is what "block" counts.
inline MarkupExampleFile ReadMarkupExamples(const std::string& path, std::size_t block) {
  MarkupExampleFile file;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    file.error = "cannot open " + path;
    return file;
  }
  enum class Part { kOutside, kInput, kOutput } part = Part::kOutside;
  std::string tables;
  MarkupExample example;
  std::string line;
  int number = 0;
  auto fault = [&](const std::string& what) {
    file.error = path + ":" + std::to_string(number) + ": " + what;
    return file;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') return fault("a CR at the end of a line (write \\r)");
    if (part == Part::kOutside) {
      if (line.empty() || line[0] == '#') continue;
      if (line.compare(0, 7, "tables ") == 0 && line.size() > 7) {
        tables = line.substr(7);
        continue;
      }
      if (line != "example") return fault("neither a comment, \"tables NAME\" nor \"example\"");
      if (tables.empty()) return fault("an example before any \"tables\" line");
      example = MarkupExample();
      example.line = number;
      example.tables = tables;
      part = Part::kInput;
      continue;
    }
    if (line.empty()) return fault("a blank line inside an example");
    if (part == Part::kInput && line == ".") {
      part = Part::kOutput;
      continue;
    }
    if (part == Part::kOutput && line == "end") {
      file.examples.push_back(example);
      part = Part::kOutside;
      continue;
    }
    std::string& bytes = part == Part::kInput ? example.source : example.text;
    if (!detail::DecodeLine(line, block, bytes)) return fault("not in the notation of the file");
  }
  if (part != Part::kOutside) return fault("the file ends inside the example of line " + std::to_string(example.line));
  return file;
}

}  // namespace testing_support
