// The conversion engine: one source file into one destination file.
//
// The markup scan drops comments, and every tag or character entity that the
// tables Tags and Symbols of the configuration do not name; it writes the configured bytes in place
// of the others and turns line breaks and tabs into blanks. The plain copy only
// normalises a few control bytes. A non-empty output ends with CR LF.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/BlockReader.h"
#include "converter/core/ENotValid.h"
#include "converter/core/INIFile.h"
#include "converter/core/NameHash.h"
#include "platform/FileSystem.h"

// The block paths use SSE2 (always there on x86-64), and with them the scan
// is shared with the reading thread; ORV_PORTABLE_SCAN builds the
// byte-at-a-time paths alone, which tests hold to the same results.
#if defined(__SSE2__) && !defined(ORV_PORTABLE_SCAN)
#define ORV_SCAN_SSE2 1
#endif

enum TConvertMode { cmPlain, cmMarkup, cmByExtension };

// Upper-cased extensions (dot included) that get the markup scan in cmByExtension.
inline constexpr std::array<std::string_view, 8> MarkupExtensions = {
    ".HTM", ".HTML", ".XML", ".HTT", ".EML", ".MHT", ".PHTML", ".SHTML"};

// Size of each buffer and of every read request. Neither this nor the write
// piece below shows in any output or message; they are as large as keeps the
// number of system calls near that of a plain copy (cat asks for 128 KiB),
// yet below the size from which the C library maps each allocation on its own
// (128 KiB): so the buffers come from the heap.
inline constexpr int BufferSize = 126976;  // 124 KiB
// Pending output bytes at which the next byte first causes a write.
inline constexpr int FlushLimit = BufferSize - 10;
// A source is read, mapped and partly converted on a second thread only from
// this size on (24 blocks, 3 MB), where the system tells the size: below it,
// the thread's start, its buffers' first touch and the hand-overs cost more
// than the second processor gives (a page of two blocks took a tenth longer).
inline constexpr std::uint64_t ReadAheadFrom = 24 * static_cast<std::uint64_t>(BufferSize);

// Converts the file `Source` into the file `Dest` and returns `Dest`. The
// paths are used as passed; the caller makes sure `Dest` is not empty and is
// not the source. On failure the destination this call created is deleted and
// ENotValid is raised with the first failure's text:
//   "Not specified source file!", "Can't open source file!",
//   "Can't create destination file!", "Can't read source file!",
//   "Can't write destination file!", "Can't close source file!",
//   "Can't close destination file!".
// Errors of other kinds (out of memory) pass unchanged, after both files are
// closed and the created destination is deleted.
// The names are looked up in `tables`, which the call only reads.
std::string ConvertFile(const std::string& Source, const std::string& Dest, TConvertMode Mode,
                        const Tables& tables, platform::FileSystem& fs);

// The table lookups: the Value of the first entry of tables.Tags (or
// tables.Symbols) whose Name equals the upper-cased key, or the empty text.
std::string FindTag(const Tables& tables, std::string_view Key);
std::string FindSymbol(const Tables& tables, std::string_view Key);

// The extension of `path`: from its last '.' to the end, provided no '\', '/'
// or ':' follows that dot; otherwise empty.
std::string_view PathExtension(std::string_view path);

// The state of one ConvertFile call. Exposed for tests and benchmarks; only
// ConvertFile drives it.
class TConvertEngine {
 public:
  TConvertEngine(const Tables& tables, platform::InputFile& src, platform::OutputFile& dst);

  // Reads the first block (ConvertFile's step before the conversion).
  void ReadFirstBlock();
  // The next source byte; raises ENotValid("EOF") at the end of the input and
  // ENotValid("Can't read source file!") when a read fails.
  unsigned char ReadByte() {
    if (InPos >= InCount) NextBlock();
    return static_cast<unsigned char>(InBuf[InPos++]);
  }
  // Steps back over the byte ReadByte just delivered.
  void UnreadByte() {
    if (InPos > 0) --InPos;
  }
  void WriteByte(unsigned char b) {
    if (OutCount >= FlushLimit) {
      FlushOutput();
      OutCount = 0;
    }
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
  void FlushOutput();
  // The two loops. Each returns at the end of the input, or raises
  // ENotValid("EOF") where the input ends inside a tag, a comment, a name or
  // a skipped element; other failures raise their own errors.
  void ConvertPlain();
  void ConvertMarkup();
  // Writes what is pending and the final CR LF, if anything was produced.
  void Finish();
  // The source bytes whose conversion was taken from the reading thread's
  // (for tests and benchmarks).
  std::size_t ConvertedAhead() const { return convertedAhead_; }
  // Converting ahead begins at this many 64ths of each block, whatever the
  // pace of the threads (for tests and benchmarks); set before the scan.
  void FixAheadStart(int sixtyFourths) { aheadStartFixed_ = sixtyFourths; }
  // The map of a block (MarkBlock) the widest way the processor has,
  // whatever the block's length, and sixteen bytes at a time, into
  // MapBytes() of room: for the tests that hold the ways to each other.
  static void MarkBlockWidest(const char* in, std::size_t count, void* map);
  static void MarkBlockSixteen(const char* in, std::size_t count, void* map);
  static constexpr std::size_t MapWords() { return kMapWords; }
  static constexpr std::size_t MapBytes() { return kMapBytes; }

 private:
  void NextBlock();  // reads the next block; raises EOF when there is none
  bool NextBlockOrEnd();  // the same, false at the end of the input
  // The markup scan's map of a block of `count` bytes at `in`, into `map`:
  // bit i of word k of the stop bits is set when byte 64k + i is '<', '&' or
  // 26, of the close bits when it is '>'. Made for each block in one pass, so
  // that finding the next such byte takes a few instructions that wait for
  // nothing but the map. The block reader makes it, on its own thread when
  // it reads ahead, beside the scan of the block before.
  static void MarkBlock(const char* in, std::size_t count, void* map);
  // What the block reader does with each block of the markup scan: its map,
  // and on the reading thread the latter part of its scan (ConvertAhead).
  static void PrepareBlock(void* engine, const char* in, std::size_t count, void* extra, bool ahead);
  // Words of each half of the map: one for each 64 bytes, and one of nothing
  // after the last, which NextMarked's eight bytes may reach into.
  static constexpr std::size_t kMapWords = BufferSize / 64 + 1;
  static constexpr std::size_t kMapBytes = 2 * kMapWords * sizeof(std::uint64_t);
  // Points stopBits_ and closeBits_ at the map of the block in hand, and
  // takes what was converted ahead in it.
  // An empty block (only the first can be) has none: the map of no bits.
  void UseMap() {
    static constexpr std::uint64_t kNoBits[2] = {};
    stopBits_ = InCount > 0 ? static_cast<const std::uint64_t*>(reader_.Extra()) : kNoBits;
    closeBits_ = InCount > 0 ? stopBits_ + kMapWords : kNoBits;
    aheadFrom_ = InCount > 0 ? AheadOf(reader_.Extra()).from : -1;
  }

  // Converting ahead. While the scan works on one block, the reading thread
  // converts the latter part of a block read ahead: from a '<' on, as the
  // scan would if it came to that '<' with nothing open (no [PRE] element,
  // no tag, comment or skipped element under way), up to the last place
  // before the block's end where again nothing is open. The scan, when it
  // does come to that '<' so, writes the bytes converted ahead and goes on
  // from that place; otherwise it ignores them. The two threads share the
  // scan's work on long files, and the output is the same byte for byte: the
  // scan from such a place depends on nothing but the bytes from there on.
  struct Ahead {
    int from;  // the '<' the conversion ahead began at, or -1 for none
    int to;    // the place it reached
    int out;   // the bytes it wrote, in the room after this header
  };
  // Each block's room: the map, then Ahead, then (read ahead) the bytes
  // converted ahead, which stay within a buffer's worth.
  static constexpr std::size_t kAheadHeader = 64;
  static constexpr std::size_t kMarkBytes = kMapBytes + kAheadHeader;
  static char* Room(const void* extra) { return static_cast<char*>(const_cast<void*>(extra)); }
  static Ahead& AheadOf(const void* extra) { return *reinterpret_cast<Ahead*>(Room(extra) + kMapBytes); }
  static char* AheadText(const void* extra) { return Room(extra) + kMarkBytes; }
  // The engine that converts ahead: it reads nothing and writes nothing; its
  // input is a block in memory and its output the block's room.
  struct AheadOnly {};
  TConvertEngine(const Tables& tables, AheadOnly);
  // Raised in the engine that converts ahead at the end of its block, and
  // when its room is full.
  struct EndOfAhead {};
  // Converts the latter part of the block `in` of `count` bytes, whose map
  // and room are `extra`, into Ahead (on the reading thread, whose pace with
  // the scan is `pace`, and which took `reading` seconds to read and map it).
  void ConvertAhead(const char* in, int count, void* extra, const BlockReader::Pace& pace, double reading);
  // Where converting ahead begins in a block of `count` bytes, so that both
  // threads have as much to do (aheadFrom64_).
  void FollowPace(int count, const BlockReader::Pace& pace, double reading);
  // Writes what was converted ahead in the block in hand, and goes on after it.
  void TakeAhead();
  // The set-up of the markup scan; returns how much of a tag name is kept.
  std::size_t PrepareMarkup();
  // Returns at the end of the input after a run of text (else raises EOF
  // there), and in the engine that converts ahead at or near the block's end.
  void MarkupLoop(std::size_t tagKeep);
  // The index of the first byte at or after `from` whose bit is set in
  // `bits`, or InCount.
  int NextMarked(const std::uint64_t* bits, int from) const;
  // The same in a block of `count` bytes.
  static int NextMarkedIn(const std::uint64_t* bits, int from, int count);
  [[gnu::noinline]] static int NextMarkedFar(const std::uint64_t* bits, int from, int count);
  // The common steps of the markup scan, while nothing else comes.
  void ScanPlainSteps(std::size_t tagKeep);
  // CopyMarkupText<false> by the map: the run up to the next stop copied
  // sixteen bytes at a time, without looking for the stop in them.
  int CopyMarkedText();
  void WriteRun(const char* p, std::size_t n);
  // Copies the text at the read position up to the next '<', '&' or 26 or
  // the end of the block, writing 9, 10 and 13 as blanks. Inside a [PRE]
  // element (`KeepBreaks`) it stops at 10 and 13 too and copies 9 as it is.
  // Returns the byte it stopped at, which is left to read, or -1 at the end
  // of the block.
  template <bool KeepBreaks>
  int CopyMarkupText();
  [[gnu::noinline]] int CopyPreText();
  // Copies the rest of the block as the plain copy does.
  void CopyPlainText();
  // Collects name bytes, upper-cased, into name_ after the `length` bytes
  // there already, up to a byte that ends a tag name (`Tag`) or an entity
  // name, which it consumes and returns. `length` counts every byte of the
  // name; only the first `keep` are stored, since a longer name cannot match
  // any entry. A short name that lies whole in the block is found, upper-cased
  // and stored sixteen bytes at a time.
  template <bool Tag>
  unsigned char CollectName(std::size_t keep, std::size_t& length);
  // HashName of the first `length` bytes of name_.
  std::uint64_t NameHash(std::size_t length) const { return HashNamePadded(name_.data(), length); }
  void SkipComment();
  void SkipPast(char c);

  // The optional sections [SKIP] and [PRE]. A tag whose name may be listed
  // there (its hash hits specialFilter_) is looked at after it has been
  // handled as any tag is; the rest of the scan pays for none of this.
  void PrepareSpecialTags();
  // Bit (hash >> 54) of the filter's 1024.
  bool MayBeSpecial(std::uint64_t hash) const {
    return (specialFilter_[hash >> 60] >> ((hash >> 54) & 63)) & 1;
  }
  // After a tag of `length` bytes in name_ (its hash `hash`) has been handled
  // as any tag is: opens or closes a [PRE] element, drops the content of a
  // [SKIP] element and handles its closing tag.
  [[gnu::noinline]] void SpecialTag(std::size_t length, std::uint64_t hash, std::size_t tagKeep);
  // Opens or closes a [PRE] element; true when the tag is listed in [SKIP]
  // (skipPattern_ is then ready), otherwise drops a line break that directly
  // follows a [PRE] opening tag.
  bool AfterSpecialTag(std::string_view name, std::uint64_t hash);
  // True when the tag `name` (as collected, upper-cased) closes a [PRE]
  // element.
  bool ClosesPre(std::string_view name) const;
  // Drops the bytes up to and including the next skipPattern_ (any letter
  // case) followed by one of '>', '/', 32, 9, 13, 10, 12; returns that byte.
  unsigned char SkipElement();
  void DropLineBreak();
  // A line break of the text inside a [PRE] element: its bytes; CR LF is one.
  void LineBreakInPre(unsigned char c);

  const Tables& tables_;
  platform::OutputFile& dst_;
  // Declared before reader_, so that it outlives the reading thread.
  std::unique_ptr<TConvertEngine> ahead_;
  BlockReader reader_;
  int InCount = 0;
  int InPos = 0;  // index of the next byte to deliver, from 0
  int OutCount = 0;
  const char* InBuf = nullptr;  // the block being scanned, reader_'s
  std::unique_ptr<char[]> outBuffer_;
  char* OutBuf = nullptr;  // outBuffer_, or a block's room when converting ahead
  const bool aheadOnly_ = false;  // this engine converts ahead
  int aheadFrom_ = -1;            // the '<' of the block in hand converted from ahead
  std::size_t convertedAhead_ = 0;
  // The last place where nothing was open, and the bytes written by then.
  int settledIn_ = 0;
  int settledOut_ = 0;
  std::size_t tagKeep_ = 0;
  // Converting ahead: where in a block it begins, in 64ths, and the pace
  // of the threads at the block before.
  int aheadFrom64_ = 40;
  int aheadStartFixed_ = -1;  // FixAheadStart's, or -1 to follow the pace
  BlockReader::Pace pace_;
  double secondsPerByte_ = 0;  // of the last part converted ahead long enough to time
  double aheadBias_ = 0;       // the share moved by how the blocks wait
  static constexpr double kBiasStep = 1.0 / 200;
  static constexpr int kTimedBytes = 4096;
  bool marking_ = false;  // blocks come with their map (the markup scan with SSE2)
  const std::uint64_t* stopBits_ = nullptr;
  const std::uint64_t* closeBits_ = nullptr;
  // The bytes of the name being collected, upper-cased, with room after the
  // longest kept name for a block of sixteen and for hashing whole words.
  std::string name_;

  bool special_ = false;  // tables_.SkipTags or tables_.PreTags has an entry
  std::array<std::uint64_t, 16> specialFilter_{};  // bits of the hashes of their names
  std::uint64_t preDepth_ = 0;                     // [PRE] elements open
  std::string_view preBreak_;                      // what a line break writes in them
  std::string skipPattern_;                        // "</" + the skipped element's name
  std::vector<std::size_t> skipBorder_;            // skipPattern_'s border lengths
};
