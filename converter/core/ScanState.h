// The scanner's state between two steps of its loop, and the part of it
// that the output's lines hold (TextLines.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the output's lines hold back with WHITESPACE (TextLines.h).
struct alignas(8) LineState {
  // The most bytes of a prefix held back: a bullet or an indent is a few.
  static constexpr std::size_t kPrefixRoom = 34;

  bool on = false;           // WHITESPACE: the stage is in use, never at rest
  bool started = false;      // something has been written
  bool content = false;      // the current line holds bytes written
  bool blank = false;        // a run of the text's blanks waits after them
  bool endsInBlank = false;  // the last byte written on the line is a blank or a tab
  bool crlf = true;          // the breaks waiting are CR LF, else LF
  bool joined = false;       // BULLETS: another value's bytes joined the prefix
  std::uint8_t prefixLength = 0;
  std::uint64_t breaks = 0;       // line breaks waiting before the next byte
  std::uint64_t keptBreaks = 0;   // of them, up to a [PRE] element's last one: all written
  std::uint64_t deferred = 0;     // BULLETS: line breaks waiting after the prefix
  char prefix[kPrefixRoom] = {};  // BULLETS: a value's bytes at the start of a line, held back

  std::string_view Prefix() const { return {prefix, prefixLength}; }
  bool operator==(const LineState& o) const {
    return on == o.on && started == o.started && content == o.content && blank == o.blank &&
           endsInBlank == o.endsInBlank && crlf == o.crlf && joined == o.joined && breaks == o.breaks && keptBreaks == o.keptBreaks &&
           deferred == o.deferred && Prefix() == o.Prefix();
  }
};

// With NUMBERS: the lists open (<ol>, <ul>, <menu>) and the number of each
// ordered one's next item. Only the first kDepth levels are told apart;
// lists deeper than that are counted, and their items get the bullet. A
// level that closes is cleared, so that two states with the same lists open
// compare equal.
struct ListState {
  // As deep as lists are nested in practice (a book's table of contents
  // holds five); the state stays a few words whatever the input.
  static constexpr std::size_t kDepth = 8;

  // How an ordered list writes its numbers: its type attribute ("1", "a",
  // "A", "i", "I").
  enum Style : std::uint8_t { kDecimal, kLowerAlpha, kUpperAlpha, kLowerRoman, kUpperRoman };

  std::uint64_t depth = 0;  // lists open
  std::uint8_t ordered = 0;  // bit i: the list at depth i + 1 is an <ol>
  std::uint8_t style[kDepth] = {};  // of an ordered list, its Style
  std::int32_t next[kDepth] = {};  // of an ordered list, its next item's number

  bool operator==(const ListState&) const = default;
};

// What converting ahead did to the lists open where it began, which it does
// not know (it assumes none): the scan may still take its part when those
// lists are all unordered, for then none of the part's bytes depend on them
// (ConvertAhead.cpp). Kept with the place reached, as the state is.
struct ListsBefore {
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  std::uint64_t closed = 0;   // closing tags that closed one of them (at most all)
  std::uint64_t deepest = 0;  // the most lists of the part's own open at once
  // When a closing tag first reached past the part's own lists into them:
  // how many of them were closed by then (kNever: none did).
  std::uint64_t reachedAfter = kNever;
};

// The scanner's state between two steps of its loop: what is open that
// changes how the bytes from here on convert. Inside one step (a tag, a
// comment, a name, a skipped element) the place in the code is the state;
// between steps it is this and nothing else.
//
// "Nothing is open" (AtRest) is where the scan from here on depends on
// nothing before: the quick loop of the common steps runs only there, the
// places where converting ahead may end are taken only there, and converting
// ahead starts from a fresh ScanState. A new state therefore needs only that
// its member's default value is its value when nothing is open; AtRest and
// the start compare and copy the whole struct. Add it to the table of states
// in tests/converter/core/EngineAheadTest.cpp too, with a source that leaves
// it open: the test fails until every member is in that table.
//
// With WHITESPACE the output's lines always hold something that the bytes
// from here on depend on, and with NUMBERS the lists open do. Where nothing
// else is open (AtRestButLinesAndLists) the quick loop runs (the tags that
// change the lists leave it: their names are in the special filter) and
// converting ahead may end, noting the state reached;
// converting ahead starts from the state it assumes, and the scan takes its
// part only when it comes there in that very state (ConvertAhead.cpp).
struct ScanState {
  std::uint64_t preDepth = 0;  // [PRE] elements open
  // The output's line with WHITESPACE (lines.on): with that rule the scan is
  // never at rest.
  LineState lines;
  // The lists open with NUMBERS.
  ListState lists;

  bool operator==(const ScanState&) const = default;
  bool AtRest() const { return *this == ScanState{}; }
  // Nothing is open but what the output's lines hold and the lists: the
  // common steps may run, handing their bytes to the lines. Asked at every
  // step of the scan's loop, so member by member rather than by a copy of
  // the whole (2% of a 100 MB page's conversion); a new member goes here too.
  bool AtRestButLinesAndLists() const { return preDepth == 0; }
};
static_assert(sizeof(ScanState) == sizeof(std::uint64_t) + sizeof(LineState) + sizeof(ListState),
              "a member of ScanState that AtRestButLinesAndLists does not ask about");
