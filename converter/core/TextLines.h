// The output's lines with WHITESPACE (and BULLETS): a stage between the
// markup scan and the writer. The scan hands it the text's bytes, which it
// collapses; the tables' values, one call per value, whose bytes it keeps
// but whose line breaks it counts; and the bytes of [PRE] elements, which it
// keeps whole. What it holds back (a blank, line breaks, a bullet) lives in a
// LineState, part of the scan's state, so that it survives a block boundary.
// It keeps at most kPrefixRoom bytes and a count, whatever the input.
//
// A line break is LF, with the CR before it in the same value; the breaks it
// writes are CR LF, or LF when the last one it counted had no CR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "converter/core/Rules.h"
#include "converter/core/ScanState.h"

class TextLines final {
 public:
  // Where the bytes go: the engine's writer.
  class Sink {
   public:
    virtual void Put(const char* p, std::size_t n) = 0;

   protected:
    ~Sink() = default;
  };

  TextLines(Sink& out, const Rules& rules) : out_(out), rules_(rules) {}

  // Bytes of text: a run of blanks, tabs, CR and LF is one blank, written
  // only between two other bytes of one line.
  void Text(LineState& s, const char* p, std::size_t n);
  // A value of the tables: its bytes as they are; each LF (with a CR just
  // before it) is a line break, of which no more than EMPTYLINES + 1 are
  // written in a row, none before the first byte written. With BULLETS, the
  // bytes after its last line break, at the start of a line, wait for the
  // line's words (its prefix), past the line breaks that come before them.
  void Value(LineState& s, std::string_view v);
  // Bytes of a [PRE] element, its line breaks among them: all as they are,
  // the empty lines too, but for those at the start and the end of the output.
  void Pre(LineState& s, const char* p, std::size_t n);
  // The end of the output: a prefix that waits, line breaks and a blank
  // are not written.
  void End(LineState& s);

  // The common cases of Text and Value, written straight at `o` instead of
  // through the sink: what they write is what Text or Value would. Each
  // returns where its bytes end, or nullptr, before any effect, when the case
  // is not one of them (a prefix that cannot take the value, many or LF-only
  // breaks, a long value). QuickText needs room for n + 68 bytes at `o` and
  // may read 17 bytes past the text; QuickValue room for 17 bytes and a value
  // whose first sixteen bytes may be read. Most text and values go this way:
  // on a 100 MB page with every rule, 0.118 s to 0.092-0.094 s
  // (bench/posix/engine_bench, scan alone, 2027-01-02).
  char* QuickText(LineState& s, const char* p, std::size_t n, char* o) const;
  char* QuickValue(LineState& s, std::string_view v, char* o) const;

 private:
  // A value's or a [PRE] element's bytes, line by line.
  void Lines(LineState& s, std::string_view v, bool pre);
  // Bytes that go on the current line: what waits before them first.
  void Emit(LineState& s, const char* p, std::size_t n);
  // A line break of a value, or of a [PRE] element (`kept`).
  void Break(LineState& s, bool crlf, bool kept);
  // A value's bytes with no line break after them.
  void Tail(LineState& s, std::string_view tail, bool broke);
  // The prefix written; the line breaks that waited after it wait after it still.
  void FlushPrefix(LineState& s);
  // The prefix of an item with no words, and the line breaks after it, gone
  // (a bullet alone; one that other bytes joined is written, FlushPrefix).
  static void DropPrefix(LineState& s);
  void PutBreaks(const LineState& s, std::size_t count);
  // The line breaks written before the first bytes of a line.
  std::size_t BreaksToWrite(const LineState& s) const;
  // A line's first bytes are being written, after its breaks and the prefix
  // that waited for them.
  static void LineStarted(LineState& s);

  Sink& out_;
  const Rules& rules_;
};
