// The state of one ConvertFile call, and the scans that work on it. Only
// ConvertFile drives it (engine.cpp); tests and benchmarks may too. Its
// parts live in files by what they do:
//   ConvertEngine.cpp    blocks in, bytes out, the plain copy, the end
//   MarkupScan.cpp       the markup scan: text, tags, entities, comments
//   References.cpp       references as HTML reads them (REFERENCES, NUMERIC)
//   SpecialElements.cpp  [SKIP] and [PRE] elements
//   ListsAndImages.cpp   numbered lists and images' words (NUMBERS, IMAGES)
//   ConvertAhead.cpp     the block's map and the part converted ahead
//   TextLines.cpp        with WHITESPACE, the output's lines between scan and writer
// and, before all of them, with CHARSET, the source read in its character
// set and handed on as UTF-8 (DecodedSource.cpp, Charset.cpp, Utf8Text.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/BlockMap.h"
#include "converter/core/BlockReader.h"
#include "converter/core/INIFile.h"
#include "converter/core/NameHash.h"
#include "converter/core/Rules.h"
#include "converter/core/ScanBytes.h"
#include "converter/core/ScanState.h"
#include "converter/core/TextLines.h"
#include "converter/core/engine.h"
#include "platform/FileSystem.h"

// What NUMBERS and IMAGES make of a tag (ListsAndImages.cpp).
enum class TagElement { kOther, kOrderedList, kUnorderedList, kOrderedListEnd, kUnorderedListEnd, kItem, kImage };

class TConvertEngine final : private BlockPreparer<BlockRoom> {
 public:
  // `*sourceHandedOver` tells, once the engine is gone, whether a read ahead
  // still under way holds the source and closes it (BlockReader).
  TConvertEngine(const Tables& tables, std::shared_ptr<platform::InputFile> src, platform::OutputFile& dst,
                 bool* sourceHandedOver = nullptr);
  ~TConvertEngine();
  TConvertEngine(const TConvertEngine&) = delete;
  TConvertEngine& operator=(const TConvertEngine&) = delete;

  // Reads the first block (ConvertFile's step before the conversion);
  // raises "Can't read source file!" when the read fails.
  void ReadFirstBlock();
  // The two scans: each returns at the end of the input; failures raise
  // their own ENotValid.
  void ConvertPlain();
  void ConvertMarkup();
  // Writes what is pending and the final CR LF, if anything was produced.
  void Finish();

  // For tests and benchmarks: whether the source is read ahead, and the
  // source bytes whose conversion was taken from the reading thread.
  bool ReadsAhead() const { return reader_.ReadingAhead(); }
  std::size_t ConvertedAhead() const { return convertedAhead_; }

 private:
  // ---- Blocks in, bytes out (ConvertEngine.cpp) ----
  // The next block: false at the end of the input, and for the engine that
  // converts ahead at the end of its block.
  bool NextBlock();
  // The next byte without taking it, reading the next block when this one
  // is used up; -1 at the end.
  int PeekByte() {
    if (InPos >= InCount && !NextBlock()) return -1;
    return static_cast<unsigned char>(InBuf[InPos]);
  }
  void WriteByte(unsigned char b) {
    if (OutCount >= FlushLimit && !Flush()) return;
    OutBuf[OutCount++] = static_cast<char>(b);
  }
  void WriteText(std::string_view s);
  // WriteText of a table's value, whose first INIArray::ValueRoom bytes are
  // readable: a short one is copied as one block of that size.
  void WriteValue(std::string_view s) {
    static_assert(INIArray::ValueRoom == 16);
    if (s.size() <= 16 && OutCount <= FlushLimit - 16) {
      std::memcpy(OutBuf + OutCount, s.data(), 16);
      OutCount += static_cast<int>(s.size());
      return;
    }
    WriteText(s);
  }
  // Byte for byte what WriteByte would do, a run at a time.
  void WriteRun(const char* p, std::size_t n);
  // What the markup scan writes: bytes of its text, a table's value, the
  // bytes of a line break in [PRE]. Written as they are, or with WHITESPACE
  // handed to the output's lines (text in a [PRE] element as [PRE] bytes).
  void PutText(const char* p, std::size_t n) {
    if (!state_.lines.on)
      WriteRun(p, n);
    else if (state_.preDepth > 0)
      lines_.Pre(state_.lines, p, n);
    else
      lines_.Text(state_.lines, p, n);
  }
  void PutTextByte(unsigned char b) {
    if (!state_.lines.on) {
      WriteByte(b);
      return;
    }
    const char c = static_cast<char>(b);
    PutText(&c, 1);
  }
  void PutValue(std::string_view s) {
    if (!state_.lines.on)
      WriteValue(s);
    else
      lines_.Value(state_.lines, s);
  }
  void PutPreBreak() {
    if (!state_.lines.on)
      WriteValue(preBreak_);
    else
      lines_.Pre(state_.lines, preBreak_.data(), preBreak_.size());
  }
  // Writes the pending bytes and empties the buffer; raises "Can't write
  // destination file!". The engine that converts ahead writes nothing: its
  // room is full, it takes no more bytes (false), and ends at the next
  // place where nothing is open.
  bool Flush();
  void CopyPlainText();

  // ---- The markup scan (MarkupScan.cpp) ----
  // What is kept of a name, and the tables' set-up.
  void PrepareMarkup();
  // The scan's loop; returns at the end of the input, and in the engine
  // that converts ahead at or near its block's end.
  void MarkupLoop();
  // The quick loop of the common steps, at rest (or at rest but for the
  // output's lines, `kLines`): runs of text and tags read in one look that
  // are nothing but their replacement.
  template <bool kLines>
  void CommonSteps();
  // A run of text up to the next stop (kTextStops, or kPreTextStops in a
  // [PRE] element), copied as the scan writes it; returns the stop, left to
  // read, or -1 at the end of the block.
  int CopyText();
  int CopyPreText();
  // One step at the stop `c` just read; false at the end of the input.
  bool Step(unsigned char c);
  // After a '<': a tag, a comment or a literal '<'.
  bool Tag();
  // The tag whose name (`length` bytes, the first tagKeep_ kept upper-cased
  // in name_) ended at `terminator`: its replacement, the rest of the tag
  // dropped, and what a [SKIP] or [PRE] element makes of it.
  bool TagNamed(std::size_t length, int terminator);
  // After '&', in text (kInText) or in an attribute value read with IMAGES
  // (its quote, or 0 for a value without quotes): without REFERENCES, the
  // name ends at the value's end too, which is left to read.
  static constexpr int kInText = -1;
  bool Entity(int in = kInText);
  int CollectEntityName(std::size_t& length, int in);
  // Whether `c` ends an attribute value in `quote` (0: without quotes); with
  // QUOTES a '>' in quotes does not.
  bool EndsValue(int c, int quote) const;
  // Collects name bytes, upper-cased, into name_ after the `length` bytes
  // there already, up to one of `ends`, which it consumes and returns (-1
  // at the end of the input). `length` counts every byte of the name; only
  // the first `keep` are stored, since a longer name cannot match.
  template <const auto& kEnds>
  int CollectName(std::size_t keep, std::size_t& length);
  int CollectTagName(std::size_t& length);
  // The bytes up to and including the next '>' dropped, the one that ends
  // the tag (with QUOTES, not one in a quoted attribute value).
  bool SkipPastClose();
  bool SkipAttributes();
  bool SkipComment();
  // With COMMENTS: a tag that begins "<!"; a comment once "<!--" is read.
  bool BangTag();
  bool SkipHtmlComment();
  std::string_view Name(std::size_t length) const { return {name_.data(), std::min(length, tagKeep_)}; }
  std::uint64_t NameHash(std::size_t length) const { return HashNamePadded(name_.data(), length); }
  // Keeps the map of the block in hand, and what was converted ahead in it.
  void UseRoom();

  // ---- References with REFERENCES and NUMERIC (References.cpp) ----
  // After '&'.
  bool Reference();
  bool NumericReference();
  // Collects a reference's name from the read position: the bytes of
  // `set`, upper-cased into name_ and as they stand into ref_ after the
  // `length` there already, up to the first other byte, which is left to
  // read and returned (-1 at the end of the input). A name longer than any
  // listed one is written out as it comes when `asItStands` (`spilled`).
  // Digits add to `*value` in `base`, to at most 0x110000.
  int CollectReference(const scan::ByteSet& set, std::size_t& length, bool asItStands, bool& spilled,
                       std::uint32_t* value, unsigned base);
  // The name in name_ and ref_ done: its bytes when [SYMBOLS] lists it, else
  // `unlisted`; a ';' right after the name belongs to it.
  template <class Unlisted>
  bool EndReference(std::size_t length, bool spilled, Unlisted unlisted);
  void WriteAsItStands(std::size_t length, bool semicolon);
  void WriteCodePoint(std::uint32_t value);

  // ---- Numbered lists and images' words (ListsAndImages.cpp) ----
  // The tags that NUMBERS and IMAGES look at have their names in the
  // special filter, so that they leave the quick loop; TagNamed asks what
  // each one is, writes a list item's value through PutItem, reads the
  // attributes of an <ol> or <img> through ReadAttributes, and after the
  // tag hands it to AfterListTag.
  using Element = TagElement;
  void PrepareListsAndImages();
  Element ElementOf(std::string_view name) const;
  // The value of LI: in an ordered list its bullet gives way to the number.
  void PutItem(std::string_view value);
  // Whether a list item here is numbered: the innermost list is ordered and
  // within the depth told apart.
  bool ItemIsNumbered() const {
    const ListState& lists = state_.lists;
    return lists.depth > 0 && lists.depth <= ListState::kDepth && ((lists.ordered >> (lists.depth - 1)) & 1) != 0;
  }
  // Whether the quick loop may take the tag `key` of `length` bytes that
  // the special filter holds: a list item that is not numbered, which
  // changes nothing of the lists (plainItems_). On a 100 MB page with every
  // rule: 0.098 s to 0.092-0.095 s the scan alone, 0.067-0.072 s to
  // 0.065-0.066 s a conversion (bench/posix/engine_bench, 2027-01-02).
  bool QuickItem(const char* key, std::size_t length) const {
    return plainItems_ && length == 2 && key[0] == 'L' && key[1] == 'I' && !ItemIsNumbered();
  }
  // The rest of an <ol>'s or <img>'s tag after its name, attribute by
  // attribute as HTML reads them, up to and including the '>' that ends it:
  // an <ol>'s start and type kept in `list`, an <img>'s alt text written.
  struct ListAttributes {
    std::optional<std::int32_t> start;
    std::uint8_t style = ListState::kDecimal;
  };
  enum class Attribute { kNone, kAlt, kStart, kType };
  bool ReadAttributes(Element element, ListAttributes& list);
  // An attribute value from its first byte (after its quote, if any) to its
  // end, and its closing quote; `taken` is the attribute it is, or kNone for
  // one that is not looked at.
  bool AttributeValue(int quote, Attribute taken, ListAttributes& list);
  // An alt attribute's value, written as text; its end is left to read.
  bool AltText(int quote);
  void AltRun(const char* p, std::size_t n);
  // The lists the tag opens or closes, the item it counts.
  void AfterListTag(Element element, const ListAttributes& list);

  // ---- [SKIP] and [PRE] elements (SpecialElements.cpp) ----
  // A tag whose name may be listed there (its hash hits specialFilter_) is
  // looked at after it has been handled as any tag is; the rest of the scan
  // pays for none of this.
  void PrepareSpecialTags();
  // Puts a name's hash in specialFilter_.
  void MarkSpecial(std::string_view name);
  bool MayBeSpecial(std::uint64_t hash) const {
    return special_ && (specialFilter_[hash >> 60] >> ((hash >> 54) & 63)) & 1;
  }
  enum class Special { kNone, kSkip, kEnded };
  // Opens or closes a [PRE] element after the tag `name` (its hash `hash`);
  // kSkip when the tag is listed in [SKIP] (skipPattern_ is then ready).
  Special AfterSpecialTag(std::string_view name, std::uint64_t hash);
  // True when the tag `name` (as collected, upper-cased) closes a [PRE] element.
  bool ClosesPre(std::string_view name) const;
  // Drops a skipped element's content and collects its closing tag's name
  // into name_ as the scan would have collected it from its '<'; returns the
  // name's terminator, or -1 at the end of the input.
  int SkipElement(std::size_t& length);
  // A line break of the text inside a [PRE] element: its bytes; CR LF is one.
  bool LineBreakInPre(unsigned char c);
  bool DropLineBreak();

  // ---- Converting ahead (ConvertAhead.cpp) ----
  // The engine that converts ahead: it reads nothing and writes nothing; its
  // input is a block in memory and its output the block's room.
  struct AheadOnly {};
  TConvertEngine(const Tables& tables, AheadOnly);
  // The reading thread's work on each block of the markup scan: its map,
  // and on a block read ahead the latter part of its scan.
  void Prepare(const char* data, std::size_t count, BlockRoom& room, bool ahead) override;
  void ConvertAhead(const char* in, int count, BlockRoom& room);
  // At the '<' converted from ahead: when the scan's state is the one
  // assumed there, writes what was converted and goes on after it, in the
  // state reached; otherwise forgets it.
  void TakeAhead();
  // A place where nothing is open but the output's lines: converting ahead
  // may end here.
  void Settle() {
    if (full_) return;
    settledIn_ = InPos;
    settledOut_ = OutCount;
    if (aheadOnly_) {
      settledState_ = state_;
      settledLists_ = listsBefore_;
    }
  }

  const Tables& tables_;
  platform::OutputFile& dst_;
  // Declared before reader_, so that it outlives the reading thread.
  std::unique_ptr<TConvertEngine> ahead_;
  BlockReader<BlockRoom> reader_;
  const char* InBuf = nullptr;  // the block being scanned, reader_'s
  int InCount = 0;
  int InPos = 0;  // index of the next byte to deliver, from 0
  std::unique_ptr<char[]> outBuffer_;
  char* OutBuf = nullptr;  // outBuffer_, or a block's room when converting ahead
  int OutCount = 0;

  // The markup scan.
  ScanState state_;
  // The output's lines with WHITESPACE; they write through WriteText.
  struct LinesOut final : TextLines::Sink {
    explicit LinesOut(TConvertEngine& e) : engine(e) {}
    void Put(const char* p, std::size_t n) override { engine.WriteText(std::string_view(p, n)); }
    TConvertEngine& engine;
  };
  LinesOut linesOut_{*this};
  TextLines lines_{linesOut_, rules_};
  const BlockMap* map_ = nullptr;  // the map of the block in hand
  std::size_t tagKeep_ = 0;
  std::size_t symbolKeep_ = 0;  // 0 until the first entity
  Rules rules_;
  std::string ref_;  // a reference's name as it stands (REFERENCES)
  std::size_t refKeep_ = 0;  // its bytes kept, past which it cannot be listed
  // The bytes of the name being collected, upper-cased, with room after the
  // longest kept name for a block of sixteen and for hashing whole words.
  std::string name_;
  bool special_ = false;  // tables_.SkipTags or tables_.PreTags has an entry
  std::array<std::uint64_t, 16> specialFilter_{};  // bits of the hashes of their names
  std::string_view preBreak_;                      // what a line break writes in [PRE]
  std::string skipPattern_;                        // "</" + the skipped element's name
  std::vector<std::size_t> skipBorder_;            // skipPattern_'s border lengths
  std::string item_;  // NUMBERS: a numbered item's value, with room to read 16 bytes
  bool plainItems_ = false;  // NUMBERS, and neither [SKIP] nor [PRE] lists LI

  // Converting ahead.
  const bool aheadOnly_ = false;  // this engine converts ahead
  int aheadFrom_ = -1;            // the '<' of the block in hand converted from ahead
  std::size_t convertedAhead_ = 0;
  // The last place where nothing was open, and the bytes written by then.
  int settledIn_ = 0;
  int settledOut_ = 0;
  ScanState settledState_;
  ListsBefore listsBefore_;   // NUMBERS: what converting ahead did to the lists before it
  ListsBefore settledLists_;  // and by the last place where nothing was open
  bool full_ = false;  // the room of the engine that converts ahead is full
};
