#include "converter/core/engine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <optional>

#ifdef ORV_SCAN_SSE2
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "platform/TextRules.h"

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet MakeSet(std::initializer_list<int> bytes) {
  ByteSet s{};
  for (int b : bytes) s[b] = true;
  return s;
}

// What the plain copy writes for each byte, and what the markup scan writes
// for each byte of text.
constexpr std::array<unsigned char, 256> MakeMap(std::initializer_list<std::pair<int, int>> changes) {
  std::array<unsigned char, 256> m{};
  for (int i = 0; i < 256; ++i) m[i] = static_cast<unsigned char>(i);
  for (auto [from, to] : changes) m[from] = static_cast<unsigned char>(to);
  return m;
}
constexpr auto kPlainMap = MakeMap({{9, 32}, {10, 13}, {26, 13}});
constexpr auto kMarkupMap = MakeMap({{9, 32}, {10, 32}, {13, 32}});
// Bytes that end a run of text in the markup scan.
constexpr ByteSet kMarkupStop = MakeSet({26, '<', '&'});
// Bytes that end a tag name and an entity name.
constexpr ByteSet kTagEnd = MakeSet({32, '>', 10, 13});
constexpr ByteSet kEntityEnd = MakeSet({';', '>', 32});
// Bytes that end a run of text inside a [PRE] element.
constexpr ByteSet kPreStop = MakeSet({26, '<', '&', 10, 13});
// Bytes after "</" + name that make it the end of a skipped element: '>',
// '/' and the blanks of HTML (space, tab, CR, LF, form feed). The same bytes
// end a [PRE] element (TConvertEngine::ClosesPre).
constexpr ByteSet kSkipEnd = MakeSet({'>', '/', 32, 9, 13, 10, 12});

// A '<' followed by one of these is no tag: both bytes are written as text.
constexpr ByteSet MakeLiteralAfterLt() {
  ByteSet s = MakeSet({13, 32});
  for (int c = '1'; c <= '9'; ++c) s[c] = true;
  for (int c = 129; c <= 255; ++c) s[c] = true;
  return s;
}
constexpr ByteSet kLiteralAfterLt = MakeLiteralAfterLt();

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

[[maybe_unused]] double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string FindIn(const INIArray& table, std::string_view Key) {
  const std::string key = UpperText(Key);
  std::string_view value;
  return table.Lookup(key, HashName(key), value) ? std::string(value) : std::string();
}

}  // namespace

std::string FindTag(const Tables& tables, std::string_view Key) { return FindIn(tables.Tags, Key); }

std::string FindSymbol(const Tables& tables, std::string_view Key) { return FindIn(tables.Symbols, Key); }

std::string_view PathExtension(std::string_view path) { return platform::ExtensionOf(path); }

TConvertEngine::TConvertEngine(const Tables& tables, platform::InputFile& src, platform::OutputFile& dst)
    : tables_(tables),
      dst_(dst),
#ifdef ORV_SCAN_SSE2
      reader_(src, BufferSize, kMarkBytes, BufferSize, ReadAheadFrom),
#else
      reader_(src, BufferSize, 0, 0, ReadAheadFrom),
#endif
      outBuffer_(new char[BufferSize]),
      OutBuf(outBuffer_.get()) {}

namespace {

// The files of the engine that converts ahead, which it never reads or
// writes: its input is given, its output goes to a block's room.
class NoFile final : public platform::InputFile, public platform::OutputFile {
 public:
  bool Read(char*, std::size_t, std::size_t& count) override {
    count = 0;
    return false;
  }
  bool Write(const char*, std::size_t, std::size_t& count) override {
    count = 0;
    return false;
  }
  bool Close() override { return true; }
  platform::FileId Id() const override { return {}; }
};
NoFile noFile;

}  // namespace

TConvertEngine::TConvertEngine(const Tables& tables, AheadOnly)
    : tables_(tables), dst_(noFile), reader_(noFile, 0), aheadOnly_(true) {}

void TConvertEngine::ReadFirstBlock() {
  std::size_t got = 0;
  if (!reader_.Next(InBuf, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
}

void TConvertEngine::NextBlock() {
  if (aheadOnly_) throw EndOfAhead{};
  // Deep in a tag, a comment or a name, the end of the input is raised; it
  // is raised apart from a read failure, so it never turns into one.
  if (!NextBlockOrEnd()) throw ENotValid("EOF");
}

bool TConvertEngine::NextBlockOrEnd() {
  std::size_t got = 0;
  if (!reader_.Next(InBuf, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
  if (InCount == 0) return false;
  if (marking_) UseMap();
  return true;
}

#ifdef ORV_SCAN_SSE2
namespace {

// The bits past a block of `n` bytes in its last word cut, and the word of
// nothing after it.
void EndMap(std::uint64_t* stopBits, std::uint64_t* closeBits, int n, int words) {
  if (n % 64 != 0) {
    const std::uint64_t inside = (std::uint64_t{1} << (n % 64)) - 1;
    stopBits[words - 1] &= inside;
    closeBits[words - 1] &= inside;
  }
  // A word of nothing after the last, which NextMarked's eight bytes may reach.
  stopBits[words] = 0;
  closeBits[words] = 0;
}

// The map sixteen bytes at a time. The last word reads into the block's
// slack; its bits are cut after.
void MarkSixteen(const char* in, int n, std::uint64_t* stopBits, std::uint64_t* closeBits) {
  const int words = (n + 63) / 64;
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), eof = _mm_set1_epi8(26);
  const __m128i gt = _mm_set1_epi8('>');
  for (int k = 0; k < words; ++k) {
    std::uint64_t stops = 0, closes = 0;
    for (int j = 0; j < 4; ++j) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 64 * k + 16 * j));
      const __m128i s = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                     _mm_cmpeq_epi8(v, eof));
      stops |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(s))) << (16 * j);
      closes |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, gt))))
                << (16 * j);
    }
    stopBits[k] = stops;
    closeBits[k] = closes;
  }
  EndMap(stopBits, closeBits, n, words);
}

// The same thirty-two bytes at a time, on a processor with AVX2: half the
// instructions.
[[gnu::target("avx2")]] void MarkThirtyTwo(const char* in, int n, std::uint64_t* stopBits,
                                           std::uint64_t* closeBits) {
  const int words = (n + 63) / 64;
  const __m256i lt = _mm256_set1_epi8('<'), amp = _mm256_set1_epi8('&'), eof = _mm256_set1_epi8(26);
  const __m256i gt = _mm256_set1_epi8('>');
  for (int k = 0; k < words; ++k) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64 * k));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 64 * k + 32));
    const __m256i lowStops = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(low, lt), _mm256_cmpeq_epi8(low, amp)), _mm256_cmpeq_epi8(low, eof));
    const __m256i highStops = _mm256_or_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(high, lt), _mm256_cmpeq_epi8(high, amp)), _mm256_cmpeq_epi8(high, eof));
    auto bits = [](int mask) { return std::uint64_t{static_cast<std::uint32_t>(mask)}; };
    stopBits[k] = bits(_mm256_movemask_epi8(lowStops)) | bits(_mm256_movemask_epi8(highStops)) << 32;
    closeBits[k] = bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, gt))) |
                   bits(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, gt))) << 32;
  }
  EndMap(stopBits, closeBits, n, words);
}

using MarkFn = void (*)(const char*, int, std::uint64_t*, std::uint64_t*);

void MarkWith(MarkFn mark, const char* in, std::size_t count, void* map) {
  std::uint64_t* stopBits = static_cast<std::uint64_t*>(map);
  mark(in, static_cast<int>(count), stopBits, stopBits + TConvertEngine::MapWords());
}

// Whether the processor has AVX2 and the system keeps its registers.
bool HasAvx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
  unsigned low, high;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;  // the wide registers are saved
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

MarkFn Widest() {
  static const MarkFn widest = HasAvx2() ? MarkThirtyTwo : MarkSixteen;
  return widest;
}

}  // namespace

void TConvertEngine::MarkBlock(const char* in, std::size_t count, void* map) {
  // A block shorter than a buffer is the file's only or last one (or the
  // source reads short): its map costs less than asking the processor,
  // which in a virtual machine is a trip to the host.
  MarkWith(count < static_cast<std::size_t>(BufferSize) ? MarkSixteen : Widest(), in, count, map);
}

void TConvertEngine::MarkBlockWidest(const char* in, std::size_t count, void* map) {
  MarkWith(Widest(), in, count, map);
}

void TConvertEngine::MarkBlockSixteen(const char* in, std::size_t count, void* map) {
  MarkWith(MarkSixteen, in, count, map);
}

[[gnu::always_inline]] inline int TConvertEngine::NextMarked(const std::uint64_t* bits, int from) const {
  return NextMarkedIn(bits, from, InCount);
}

[[gnu::always_inline]] inline int TConvertEngine::NextMarkedIn(const std::uint64_t* bits, int from, int count) {
  // The 57 bits and more from `from` on, read as the eight bytes of the map
  // from the one that holds bit `from` (the words are little-endian, so bit
  // i is bit i % 8 of byte i / 8). Most runs and tags end within them. They
  // reach at most into the word of nothing after the block's last, and have
  // no bits past the block's end (from <= InCount, and the map has room).
  static_assert(std::endian::native == std::endian::little);
  std::uint64_t ahead;
  std::memcpy(&ahead, reinterpret_cast<const char*>(bits) + (from >> 3), sizeof ahead);
  ahead >>= from & 7;
  if (ahead != 0) return from + __builtin_ctzll(ahead);
  return NextMarkedFar(bits, from, count);
}

int TConvertEngine::NextMarkedFar(const std::uint64_t* bits, int from, int count) {
  // Words past the one after the block's last hold an earlier block's bits.
  if (from >= count) return count;
  // None in the word of `from` from bit `from` on: on from the next word.
  const int last = (count - 1) >> 6;
  int k = from >> 6;
  std::uint64_t w = bits[k] & (~std::uint64_t{0} << (from & 63));
  while (w == 0) {
    if (++k > last) return count;
    w = bits[k];
  }
  return 64 * k + __builtin_ctzll(w);
}

namespace {

// A run of `n` bytes of text from `from` to `to`, sixteen bytes at a time,
// 9, 10 and 13 turned into blanks. Bytes read past the run lie in the block
// or its slack; `to` needs room for 32 bytes past the run, and bytes stored
// past it are not counted: the next store overwrites them. Most runs are
// short, and their lengths vary from one to the next: the first 32 bytes are
// copied whatever the length, which costs less than a branch that guesses
// wrong.
[[gnu::always_inline]] inline void CopyRunBlanked(const char* from, char* to, int n) {
  const __m128i tab = _mm_set1_epi8(9), lf = _mm_set1_epi8(10), cr = _mm_set1_epi8(13);
  const __m128i blank = _mm_set1_epi8(32);
  auto copy16 = [&](int i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i spaces =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr));
    v = _mm_max_epu8(v, _mm_and_si128(spaces, blank));  // 9, 10, 13 -> 32
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), v);
  };
  copy16(0);
  copy16(16);
  for (int i = 32; i < n; i += 16) copy16(i);
}

}  // namespace

[[gnu::always_inline]] inline int TConvertEngine::CopyMarkedText() {
  const int stop = NextMarked(stopBits_, InPos);
  const int n = stop - InPos;
  // Room for the run and for the 32 bytes the stores may go past it:
  // otherwise the way that writes in pieces.
  if (n > FlushLimit - 32 - OutCount) return CopyMarkupText<false>();
  const char* in = InBuf + InPos;
  CopyRunBlanked(in, OutBuf + OutCount, n);
  OutCount += n;
  InPos = stop;
  return stop < InCount ? static_cast<unsigned char>(InBuf[stop]) : -1;
}
#else
void TConvertEngine::MarkBlock(const char*, std::size_t, void*) {}
void TConvertEngine::MarkBlockWidest(const char*, std::size_t, void*) {}
void TConvertEngine::MarkBlockSixteen(const char*, std::size_t, void*) {}
#endif

void TConvertEngine::FlushOutput() {
  if (aheadOnly_) throw EndOfAhead{};
  std::size_t written = 0;
  if (!dst_.Write(OutBuf, static_cast<std::size_t>(OutCount), written) ||
      written != static_cast<std::size_t>(OutCount))
    throw ENotValid("Can't write destination file!");
}

// Byte for byte what WriteByte would do, a run at a time: a full buffer is
// written only when the next byte arrives, in pieces of exactly FlushLimit.
[[gnu::always_inline]] inline void TConvertEngine::WriteRun(const char* p, std::size_t n) {
  while (n > 0) {
    if (OutCount >= FlushLimit) {
      FlushOutput();
      OutCount = 0;
    }
    std::size_t k = std::min(n, static_cast<std::size_t>(FlushLimit - OutCount));
    std::memcpy(OutBuf + OutCount, p, k);
    OutCount += static_cast<int>(k);
    p += k;
    n -= k;
  }
}

void TConvertEngine::WriteText(std::string_view s) {
  // Most replacements are a few bytes that fit before the flush limit: copied
  // here without a call, as two fixed-size copies that may overlap.
  const std::size_t n = s.size();
  char* out = OutBuf + OutCount;
  const char* in = s.data();
  if (n <= 16 && static_cast<int>(n) <= FlushLimit - OutCount) {
    if (n >= 8) {
      std::memcpy(out, in, 8);
      std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4) {
      std::memcpy(out, in, 4);
      std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n > 0) {
      out[0] = in[0];
      out[n / 2] = in[n / 2];
      out[n - 1] = in[n - 1];
    }
    OutCount += static_cast<int>(n);
    return;
  }
  WriteRun(in, n);
}

void TConvertEngine::Finish() {
  if (OutCount == 0) return;  // nothing produced: not even the CR LF
  FlushOutput();
  std::size_t written = 0;
  if (!dst_.Write("\r\n", 2, written) || written != 2)
    throw ENotValid("Can't write destination file!");
}

void TConvertEngine::CopyPlainText() {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(InBuf);
  const unsigned char* p = in + InPos;
  const unsigned char* end = in + InCount;
#ifdef ORV_SCAN_SSE2
  const __m128i tab = _mm_set1_epi8(9), lf = _mm_set1_epi8(10), eof = _mm_set1_epi8(26);
  const __m128i blank = _mm_set1_epi8(32), cr = _mm_set1_epi8(13);
  while (end - p >= 16 && OutCount <= FlushLimit - 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i toBlank = _mm_cmpeq_epi8(v, tab);
    __m128i toCr = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, eof));
    v = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(toBlank, toCr), v),
                     _mm_or_si128(_mm_and_si128(toBlank, blank), _mm_and_si128(toCr, cr)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(OutBuf + OutCount), v);
    OutCount += 16;
    p += 16;
  }
#endif
  for (; p < end; ++p) WriteByte(kPlainMap[*p]);
  InPos = InCount;
}

void TConvertEngine::ConvertPlain() {
  do {
    CopyPlainText();
  } while (NextBlockOrEnd());
}

template <bool KeepBreaks>
[[gnu::always_inline]] inline int TConvertEngine::CopyMarkupText() {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(InBuf);
  const unsigned char* p = in + InPos;
  const unsigned char* end = in + InCount;
#ifdef ORV_SCAN_SSE2
  // Sixteen bytes at a time: find the first byte that ends the text, turn
  // the line breaks and tabs into blanks, and take the bytes before the stop.
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), eof = _mm_set1_epi8(26);
  const __m128i tab = _mm_set1_epi8(9), lf = _mm_set1_epi8(10), cr = _mm_set1_epi8(13);
  const __m128i blank = _mm_set1_epi8(32);
  // Locals, not members: stores through a char pointer could alias them.
  char* out = OutBuf;
  int count = OutCount;
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                 _mm_cmpeq_epi8(v, eof));
    if constexpr (KeepBreaks) {
      stops = _mm_or_si128(stops, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    } else {
      __m128i spaces = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                    _mm_cmpeq_epi8(v, cr));
      v = _mm_max_epu8(v, _mm_and_si128(spaces, blank));  // 9, 10, 13 -> 32
    }
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
    const std::size_t take = static_cast<std::size_t>(__builtin_ctz(mask | 0x10000));  // 16 for none
    if (count <= FlushLimit - 16) {
      // Bytes stored past `take` are not counted: the next store overwrites them.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + count), v);
      count += static_cast<int>(take);
    } else {
      alignas(16) char chunk[16];
      _mm_store_si128(reinterpret_cast<__m128i*>(chunk), v);
      OutCount = count;
      WriteRun(chunk, take);
      count = OutCount;
    }
    p += take;
    if (mask) {
      OutCount = count;
      InPos = static_cast<int>(p - in);
      return *p;
    }
  }
  OutCount = count;
#endif
  if constexpr (KeepBreaks)
    for (; p < end && !kPreStop[*p]; ++p) WriteByte(*p);
  else
    for (; p < end && !kMarkupStop[*p]; ++p) WriteByte(kMarkupMap[*p]);
  InPos = static_cast<int>(p - in);
  return p < end ? *p : -1;
}

#ifdef ORV_SCAN_SSE2
namespace {

// UpperChar on sixteen bytes: a-z and 0xE0-0xFF lose 0x20, 0xB8 loses 0x10.
inline __m128i UpperBlock(__m128i v) {
  const __m128i fromA = _mm_sub_epi8(v, _mm_set1_epi8('a'));
  const __m128i latin = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
  const __m128i cyrillic = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xE0))), v);
  const __m128i yo = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xB8)));
  const __m128i less = _mm_or_si128(_mm_and_si128(_mm_or_si128(latin, cyrillic), _mm_set1_epi8(0x20)),
                                    _mm_and_si128(yo, _mm_set1_epi8(0x10)));
  return _mm_sub_epi8(v, less);
}

// The bytes of `v` that end a tag name (kTagEnd), as bits.
inline unsigned TagNameEnds(__m128i v) {
  const __m128i ends =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(32)), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(10)), _mm_cmpeq_epi8(v, _mm_set1_epi8(13))));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

// Whether a tag name of `length` bytes whose first eight, upper-cased, are
// `low` is "!--" and nothing more: a comment (one test for both).
inline bool IsComment(std::uint64_t low, std::size_t length) {
  return (((low & 0xFFFFFF) ^ 0x2D2D21) | (length ^ 3)) == 0;
}

// Whether one of the bytes 1 to `length` - 1 of the name in `v` is '/', a
// tab or a form feed. Only such a name, when its hash is not in the filter
// of special names, can close a [PRE] element: "/" + a [PRE] name alone is
// in the filter, and a name longer than what is kept holds the byte after
// any [PRE] name.
inline bool CutAfterFirst(__m128i v, std::size_t length) {
  const __m128i cuts = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                    _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(9)), _mm_cmpeq_epi8(v, _mm_set1_epi8(12))));
  return (static_cast<unsigned>(_mm_movemask_epi8(cuts)) & ((1u << length) - 1) & ~1u) != 0;
}

}  // namespace
#endif

template <bool Tag>
[[gnu::always_inline]] inline unsigned char TConvertEngine::CollectName(std::size_t keep, std::size_t& length) {
  constexpr const ByteSet& terminators = Tag ? kTagEnd : kEntityEnd;
  char* bytes = name_.data();
#ifdef ORV_SCAN_SSE2
  if (length == 0 && InCount - InPos >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(InBuf + InPos));
    unsigned mask;
    if constexpr (Tag)
      mask = TagNameEnds(v);
    else
      mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                       _mm_cmpeq_epi8(v, _mm_set1_epi8(32)))));
    // name_ has room for sixteen bytes whatever `keep` is; bytes stored past
    // the name's end or past `keep` are never looked at.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), UpperBlock(v));
    if (mask != 0) {
      const int at = __builtin_ctz(mask);
      length = static_cast<std::size_t>(at);
      InPos += at + 1;
      return static_cast<unsigned char>(InBuf[InPos - 1]);
    }
    length = 16;
    InPos += 16;
  }
#endif
  for (;;) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(InBuf);
    const unsigned char* p = in + InPos;
    const unsigned char* end = in + InCount;
    while (p < end) {
      unsigned char c = *p++;
      if (terminators[c]) {
        InPos = static_cast<int>(p - in);
        return c;
      }
      if (length < keep) bytes[length] = static_cast<char>(kUpperCase[c]);
      ++length;
    }
    InPos = InCount;
    NextBlock();
  }
}

// The comment ends at the first "-->" in the bytes from the name's
// terminator on. The terminator is never '-', so counting the dashes before
// each '>' finds the same place as sliding a three-byte window over them.
void TConvertEngine::SkipComment() {
  int dashes = 0;
  for (;;) {
    const char* p = InBuf + InPos;
    const char* end = InBuf + InCount;
    for (; p < end; ++p) {
      if (*p == '-') {
        if (dashes < 2) ++dashes;
      } else if (*p == '>' && dashes == 2) {
        InPos = static_cast<int>(p + 1 - InBuf);
        return;
      } else {
        dashes = 0;
      }
    }
    InPos = InCount;
    NextBlock();
  }
}

[[gnu::always_inline]] inline void TConvertEngine::SkipPast(char c) {
  for (;;) {
    const char* p = InBuf + InPos;
#ifdef ORV_SCAN_SSE2
    // The rest of a tag is mostly short: looked at here, without a call.
    const __m128i wanted = _mm_set1_epi8(c);
    for (; InCount - (p - InBuf) >= 16; p += 16) {
      const unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), wanted)));
      if (mask != 0) {
        InPos = static_cast<int>(p - InBuf) + __builtin_ctz(mask) + 1;
        return;
      }
    }
    InPos = static_cast<int>(p - InBuf);
#endif
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(InCount - InPos));
    if (hit) {
      InPos = static_cast<int>(static_cast<const char*>(hit) + 1 - InBuf);
      return;
    }
    InPos = InCount;
    NextBlock();
  }
}

void TConvertEngine::PrepareSpecialTags() {
  const INIArray& skipTags = tables_.SkipTags;
  const INIArray& preTags = tables_.PreTags;
  special_ = skipTags.Count() > 0 || preTags.Count() > 0;
  auto mark = [this](std::string_view name) {
    const std::uint64_t hash = HashName(name);
    specialFilter_[hash >> 60] |= std::uint64_t{1} << ((hash >> 54) & 63);
  };
  for (const INIArray::Entry item : skipTags) mark(item.Name);
  std::string closing;
  for (const INIArray::Entry item : preTags) {
    mark(item.Name);
    closing.assign(1, '/');
    closing += item.Name;
    mark(closing);
  }
  // Room for the longest pattern, so that skipping allocates nothing.
  skipPattern_.reserve(skipTags.MaxNameLength() + 2);
  skipBorder_.reserve(skipTags.MaxNameLength() + 3);
}

bool TConvertEngine::AfterSpecialTag(std::string_view name, std::uint64_t hash) {
  const INIArray& preTags = tables_.PreTags;
  bool opens = false;
  std::string_view value;
  if (preTags.LookupPadded(name, hash, value)) {
    // Nested elements count; the outermost one's bytes stay in use.
    if (preDepth_++ == 0) preBreak_ = value;
    opens = true;
  } else if (preDepth_ > 0 && ClosesPre(name)) {
    --preDepth_;
  }
  if (tables_.SkipTags.LookupPadded(name, hash, value)) {
    skipPattern_.assign("</");
    skipPattern_.append(name);
    // Knuth-Morris-Pratt: where a partial match goes on after a mismatch,
    // so that no byte is ever read twice or kept.
    const std::size_t full = skipPattern_.size();
    skipBorder_.assign(full + 1, 0);
    for (std::size_t i = 1, k = 0; i < full; ++i) {
      while (k > 0 && skipPattern_[i] != skipPattern_[k]) k = skipBorder_[k];
      if (skipPattern_[i] == skipPattern_[k]) ++k;
      skipBorder_[i + 1] = k;
    }
    return true;
  }
  if (opens) DropLineBreak();
  return false;
}

// Kept out of the scan loop, which pays only for the test that calls it.
void TConvertEngine::SpecialTag(std::size_t length, std::uint64_t hash, std::size_t tagKeep) {
  while (AfterSpecialTag(std::string_view(name_.data(), length), hash)) {
    // The element's content is gone. Its closing tag, as the scan loop would
    // have collected it from its '<': "/" + the element's name so far, then
    // the byte after it.
    const unsigned char end = SkipElement();
    // The pattern is shorter than tagKeep: SkipTags' names count in it.
    length = skipPattern_.size() - 1;
    std::memcpy(name_.data(), skipPattern_.data() + 1, length);
    unsigned char terminator = end;
    if (!kTagEnd[end]) {
      if (length < tagKeep) name_[length] = static_cast<char>(kUpperCase[end]);
      ++length;
      terminator = CollectName<true>(tagKeep, length);
    }
    // ...and handled as the scan loop handles a tag (it begins with '/', so
    // it is no comment).
    bool special = false;
    if (length <= tagKeep) {
      hash = NameHash(length);
      std::string_view value;
      if (tables_.Tags.LookupPadded(std::string_view(name_.data(), length), hash, value)) WriteValue(value);
      special = MayBeSpecial(hash);
    }
    if (terminator != '>') SkipPast('>');
    if (!special) {
      if (preDepth_ > 0 && ClosesPre(std::string_view(name_.data(), std::min(length, tagKeep))))
        --preDepth_;
      return;
    }
  }
}

// The closing tag of a [PRE] element ends it as "</" + a [SKIP] name ends
// that element: the name alone or followed by '/', a tab or a form feed (a
// space, CR, LF and '>' end the tag name before these; the scan loop collects
// the others into it). A name longer than what is kept holds the byte after
// any [PRE] name, so its first bytes decide.
bool TConvertEngine::ClosesPre(std::string_view name) const {
  if (name.empty() || name.front() != '/') return false;
  const std::string_view element = name.substr(1, name.find_first_of("/\t\f", 1) - 1);
  std::string_view value;
  return tables_.PreTags.LookupPadded(element, HashNamePadded(element.data(), element.size()), value);
}

int TConvertEngine::CopyPreText() { return CopyMarkupText<true>(); }

unsigned char TConvertEngine::SkipElement() {
  const std::string& pattern = skipPattern_;
  const std::size_t full = pattern.size();
  std::size_t matched = 0;
  unsigned char end = 0;
  for (;;) {
    if (InPos >= InCount) NextBlock();
    if (matched == 0) {
      // Nothing matched yet: the next '<' is the first place worth a look.
      const char* from = InBuf + InPos;
      const void* hit = std::memchr(from, '<', static_cast<std::size_t>(InCount - InPos));
      if (hit == nullptr) {
        InPos = InCount;
        continue;
      }
      InPos = static_cast<int>(static_cast<const char*>(hit) + 1 - InBuf);
      matched = 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(InBuf[InPos++]);
    if (matched == full) {
      if (kSkipEnd[c]) {
        end = c;
        break;
      }
      matched = skipBorder_[matched];
    }
    const char upper = static_cast<char>(kUpperCase[c]);
    while (matched > 0 && pattern[matched] != upper) matched = skipBorder_[matched];
    if (pattern[matched] == upper) ++matched;
  }
  return end;
}

// Browsers drop a line break directly after the opening tag of <pre>.
void TConvertEngine::DropLineBreak() {
  if (InPos >= InCount) NextBlock();
  if (InBuf[InPos] == '\n') {
    ++InPos;
    return;
  }
  if (InBuf[InPos] != '\r') return;
  ++InPos;
  if (InPos >= InCount) NextBlock();
  if (InBuf[InPos] == '\n') ++InPos;
}

void TConvertEngine::LineBreakInPre(unsigned char c) {
  WriteValue(preBreak_);
  if (c != '\r') return;
  if (InPos >= InCount) NextBlock();
  if (InBuf[InPos] == '\n') ++InPos;
}

#ifdef ORV_SCAN_SSE2
// The scan loop's two common steps, a run of text and a tag read in one look
// that is nothing but its replacement, done as the loop below does them but
// with the scan's place and the output's count in locals. The loop keeps them
// in members, which every byte it writes through a char pointer might change
// as far as the compiler knows: each step then waits for them to be stored
// and loaded again. Anything else ends this loop before any of its effects,
// at a stop or at the block's end, and the loop below takes it from there.
void TConvertEngine::ScanPlainSteps(std::size_t tagKeep) {
  const INIArray& tags = tables_.Tags;
  const char* const in = InBuf;
  char* const out = OutBuf;
  const int count = InCount;
  const std::uint64_t* const stops = stopBits_;
  const std::uint64_t* const closes = closeBits_;
  const int aheadFrom = aheadFrom_;
  int pos = InPos;
  int outCount = OutCount;
  alignas(16) char key[32];
  for (;;) {
    const int stop = NextMarkedIn(stops, pos, count);
    const int n = stop - pos;
    if (n > FlushLimit - 32 - outCount) break;
    CopyRunBlanked(in + pos, out + outCount, n);
    outCount += n;
    pos = stop;
    if (pos >= count || in[pos] != '<' || count - pos - 1 < 16 || pos == aheadFrom) break;

    const char* q = in + pos + 1;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const unsigned endMask = TagNameEnds(v);
    const unsigned char b = static_cast<unsigned char>(q[0]);
    if (endMask == 0 || b == '<' || kLiteralAfterLt[b]) break;
    const std::size_t length = static_cast<std::size_t>(__builtin_ctz(endMask));
    const __m128i upper = UpperBlock(v);
    const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(upper));
    if (IsComment(low, length)) break;
    const int close = NextMarkedIn(closes, pos + 1, count);
    if (close >= count) break;
    std::string_view value;
    if (length <= tagKeep) {
      const std::uint64_t high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(upper, upper)));
      const std::uint64_t hash = HashNameWords(low, high, length);
      if (special_ && MayBeSpecial(hash)) break;
      _mm_store_si128(reinterpret_cast<__m128i*>(key), upper);
      if (tags.LookupPadded(std::string_view(key, length), hash, value)) {
        // The run before left room for 32 bytes; a longer value goes the
        // way that writes in pieces.
        if (value.size() > 16) break;
        std::memcpy(out + outCount, value.data(), 16);
        outCount += static_cast<int>(value.size());
      }
    }
    pos = close + 1;
  }
  InPos = pos;
  OutCount = outCount;
}
#endif

std::size_t TConvertEngine::PrepareMarkup() {
  // What is kept of a name: one byte more than the longest configured name
  // (a longer name cannot match), and enough to tell "!--" apart. The names
  // of [SKIP] and [PRE] count too, and the closing tag of a [PRE] name ("/"
  // + name).
  const INIArray& tags = tables_.Tags;
  const INIArray& skipTags = tables_.SkipTags;
  const INIArray& preTags = tables_.PreTags;
  const std::size_t preCloseLength = preTags.Count() > 0 ? preTags.MaxNameLength() + 1 : 0;
  const std::size_t tagKeep =
      std::max({tags.MaxNameLength(), skipTags.MaxNameLength(), preCloseLength, std::size_t{3}}) + 1;
  name_.assign(tagKeep + 16, '\0');
  PrepareSpecialTags();
  return tagKeep;
}

void TConvertEngine::ConvertMarkup() {
  const std::size_t tagKeep = PrepareMarkup();
#ifdef ORV_SCAN_SSE2
  // A file long enough to be read ahead is converted ahead too.
  if (reader_.ReadingAhead()) {
    try {
      ahead_.reset(new TConvertEngine(tables_, AheadOnly{}));
      ahead_->tagKeep_ = ahead_->PrepareMarkup();
      if (aheadStartFixed_ >= 0) ahead_->aheadFrom64_ = ahead_->aheadStartFixed_ = std::min(aheadStartFixed_, 64);
    } catch (const std::bad_alloc&) {
      ahead_.reset();  // the scan does it all
    }
  }
  reader_.SetPrepare(&TConvertEngine::PrepareBlock, this);
  marking_ = true;
  UseMap();
#endif
  MarkupLoop(tagKeep);
}

#ifdef ORV_SCAN_SSE2
void TConvertEngine::PrepareBlock(void* engine, const char* in, std::size_t count, void* extra, bool ahead) {
  TConvertEngine& self = *static_cast<TConvertEngine*>(engine);
  const bool convert = ahead && self.ahead_ != nullptr;
  const auto start = convert ? Clock::now() : Clock::time_point{};
  MarkBlock(in, count, extra);
  AheadOf(extra).from = -1;
  if (!convert) return;
  const BlockReader::Pace& pace = self.reader_.PaceOnReadingThread();
  self.ahead_->ConvertAhead(in, static_cast<int>(count), extra, pace, pace.readSeconds + SecondsSince(start));
}

void TConvertEngine::FollowPace(int count, const BlockReader::Pace& pace, double reading) {
  // Each block costs this thread its read and map (`reading`) and the share
  // `a` of the block's scan that it converts ahead; it costs the scanning
  // thread the rest of the scan, and about a tenth more for taking and
  // writing what this thread converted. The two are even when
  //   reading + a * scan = (1 - a) * scan + scan / 10,
  // with the scan's time told by this thread's pace on the block before.
  // What that leaves out (the system's share of the processors, a part
  // converted in vain) shows in how the blocks wait, and moves the share:
  // more to this thread while read blocks wait for the scan, less while the
  // scan waits or nearly waits; more so when it has waited, which costs the
  // run most.
  if (pace.late != pace_.late)
    aheadBias_ -= 4 * kBiasStep;
  else if (pace.ready + 1 >= BlockReader::kMostAhead)
    aheadBias_ += kBiasStep;
  else if (pace.ready <= 1)
    aheadBias_ -= kBiasStep;
  aheadBias_ = std::clamp(aheadBias_, -0.5, 0.5);
  pace_ = pace;
  if (secondsPerByte_ <= 0) return;  // no block timed yet
  const double scan = secondsPerByte_ * count;
  const double share = std::clamp((1.1 * scan - reading) / (2 * scan) + aheadBias_, 0.0, 1.0);
  aheadFrom64_ = static_cast<int>((1 - share) * 64 + 0.5);  // rounded (no call into the maths library)
}

void TConvertEngine::ConvertAhead(const char* in, int count, void* extra, const BlockReader::Pace& pace,
                                  double reading) {
  if (aheadStartFixed_ < 0) FollowPace(count, pace, reading);
  const std::uint64_t* stops = static_cast<const std::uint64_t*>(extra);
  // The first '<' of an opening tag (a letter follows) from where the
  // block's latter part begins. A closing tag, or a '<' in a script, is
  // more often met inside an element whose content the scan skips.
  int from = NextMarkedIn(stops, static_cast<int>(static_cast<std::int64_t>(count) * aheadFrom64_ / 64), count);
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  while (from < count - 1 && (in[from] != '<' || !letter(in[from + 1])))
    from = NextMarkedIn(stops, from + 1, count);
  if (from >= count - 1) return;
  InBuf = in;
  InCount = count;
  InPos = from;
  stopBits_ = stops;
  closeBits_ = stops + kMapWords;
  OutBuf = AheadText(extra);
  OutCount = 0;
  preDepth_ = 0;
  settledIn_ = from;
  settledOut_ = 0;
  const auto start = Clock::now();
  try {
    MarkupLoop(tagKeep_);
  } catch (const EndOfAhead&) {
  } catch (...) {
    return;  // out of memory, say: the scan does the block itself
  }
  // The pace of the scan here, from a part long enough to time.
  if (InPos - from >= kTimedBytes) secondsPerByte_ = SecondsSince(start) / (InPos - from);
  if (settledIn_ == from) return;
  AheadOf(extra) = Ahead{from, settledIn_, settledOut_};
}

void TConvertEngine::TakeAhead() {
  const Ahead& ahead = AheadOf(reader_.Extra());
  WriteRun(AheadText(reader_.Extra()), static_cast<std::size_t>(ahead.out));
  convertedAhead_ += static_cast<std::size_t>(ahead.to - ahead.from);
  InPos = ahead.to;
  aheadFrom_ = -1;
}
#else
void TConvertEngine::PrepareBlock(void*, const char*, std::size_t, void*, bool) {}
#endif

void TConvertEngine::MarkupLoop(std::size_t tagKeep) {
  const INIArray& tags = tables_.Tags;
  const INIArray& symbols = tables_.Symbols;
  // The entities' table is looked at from the first '&' on: its lines may
  // not be read yet, and a page without entities never needs them. A bound
  // on its names' length does as well as the longest: a longer name is
  // looked up and not found.
  std::size_t symbolKeep = 0;

  for (;;) {
#ifdef ORV_SCAN_SSE2
    if (preDepth_ == 0) {
      ScanPlainSteps(tagKeep);
      // Nothing is open here: at the '<' converted from ahead, what was
      // converted is taken; and the conversion ahead may end here.
      if (InPos == aheadFrom_) {
        TakeAhead();
        continue;
      }
      settledIn_ = InPos;
      settledOut_ = OutCount;
    }
    const int stop = preDepth_ == 0 ? CopyMarkedText() : CopyPreText();
#else
    const int stop = preDepth_ == 0 ? CopyMarkupText<false>() : CopyPreText();
#endif
    if (stop < 0) {
      if (preDepth_ == 0) {
        settledIn_ = InPos;
        settledOut_ = OutCount;
      }
      // Converting ahead ends at the block's end (and at the last place
      // before it where nothing was open); returning costs less than the
      // exception that ends it elsewhere. So does the scan at the end of
      // the input after a run of text, where nearly every file ends: the
      // first exception of a process costs it some tens of microseconds.
      if (aheadOnly_ || !NextBlockOrEnd()) return;
      continue;
    }
    ++InPos;
    const unsigned char c = static_cast<unsigned char>(stop);
    if (c == 26) {
      WriteByte(13);
    } else if (c == '<') {
#ifdef ORV_SCAN_SSE2
      // A tag whose name ends within the sixteen bytes after its '<' (nearly
      // every tag), handled from one load: the name, its end and its bytes
      // upper-cased. The '>' that closes the tag comes from the block's map:
      // no byte of a name is '>', so it is the first '>' after the '<',
      // found without waiting for the name. The rest, and a '<' that starts
      // no tag, take the way below.
      if (InCount - InPos >= 16) {
        const char* q = InBuf + InPos;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const unsigned endMask = TagNameEnds(v);
        const unsigned char b = static_cast<unsigned char>(q[0]);
        if (endMask != 0 && b != '<' && !kLiteralAfterLt[b]) {
          const int close = NextMarked(closeBits_, InPos);
          const std::size_t length = static_cast<std::size_t>(__builtin_ctz(endMask));
          const __m128i upper = UpperBlock(v);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(name_.data()), upper);
          // The name's words, taken from the register rather than from name_.
          const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(upper));
          const std::uint64_t high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(upper, upper)));
          if (IsComment(low, length)) {
            InPos += 4;
            SkipComment();
            continue;
          }
          bool special = false;
          std::uint64_t hash = 0;
          if (length <= tagKeep) {
            hash = HashNameWords(low, high, length);
            std::string_view value;
            if (tags.LookupPadded(std::string_view(name_.data(), length), hash, value)) WriteValue(value);
            special = special_ && MayBeSpecial(hash);
          }
          if (close < InCount) {
            InPos = close + 1;
          } else {
            if (aheadOnly_) return;  // a tag that the block's end cuts
            InPos = InCount;
            SkipPast('>');
          }
          if (special)
            SpecialTag(length, hash, tagKeep);
          else if (preDepth_ > 0 && b == '/' && CutAfterFirst(v, length) &&
                   ClosesPre(std::string_view(name_.data(), std::min(length, tagKeep))))
            --preDepth_;
          continue;
        }
      }
      // A tag this near the block's end is mostly cut by it.
      if (aheadOnly_ && InCount - InPos < 16) return;
#endif
      unsigned char b = ReadByte();
      if (b == '<') {
        // The second '<' goes back to the main loop: a run of n '<' before
        // a tag writes n - 1 of them.
        WriteByte('<');
        UnreadByte();
        continue;
      }
      if (kLiteralAfterLt[b]) {
        WriteByte('<');
        WriteByte(b);
        continue;
      }
      // The name from `b` on.
      UnreadByte();
      std::size_t length = 0;
      const unsigned char terminator = CollectName<true>(tagKeep, length);
      bool special = false;
      std::uint64_t hash = 0;
      if (length <= tagKeep) {
        std::string_view text(name_.data(), length);
        if (text == "!--") {
          SkipComment();
          continue;
        }
        hash = NameHash(length);
        std::string_view value;
        if (tags.LookupPadded(text, hash, value)) WriteValue(value);
        special = special_ && MayBeSpecial(hash);
      }
      if (terminator != '>') SkipPast('>');
      if (special)
        SpecialTag(length, hash, tagKeep);
      else if (preDepth_ > 0 && ClosesPre(std::string_view(name_.data(), std::min(length, tagKeep))))
        --preDepth_;  // "</pre/>", "</pre" + tab + ">": names no filter holds
    } else if (c == '&') {
      if (symbolKeep == 0) {
        symbolKeep = symbols.NameLengthBound() + 1;
        if (name_.size() < symbolKeep + 16) name_.resize(symbolKeep + 16, '\0');
      }
      std::size_t length = 0;
      unsigned char terminator = CollectName<false>(symbolKeep, length);
      if (length <= symbolKeep) {
        std::string_view value;
        if (symbols.LookupPadded(std::string_view(name_.data(), length), NameHash(length), value))
          WriteValue(value);
      }
      if (terminator != ';') WriteByte(terminator);
    } else {  // 10 or 13, in a [PRE] element
      LineBreakInPre(c);
    }
  }
}

std::string ConvertFile(const std::string& Source, const std::string& Dest, TConvertMode Mode,
                        const Tables& tables, platform::FileSystem& fs) {
  std::optional<ENotValid> error;  // the first failure
  std::exception_ptr foreign;      // an error of another kind, passed on
  std::unique_ptr<platform::InputFile> src;
  std::unique_ptr<platform::OutputFile> dst;
  try {
    if (Source.empty()) throw ENotValid("Not specified source file!");
    src = fs.OpenRead(Source);
    if (!src) throw ENotValid("Can't open source file!");
    dst = fs.Create(Dest);
    if (!dst) throw ENotValid("Can't create destination file!");

    TConvertEngine engine(tables, *src, *dst);
    engine.ReadFirstBlock();
    bool markup = Mode == cmMarkup;
    if (Mode == cmByExtension) {
      std::string ext = UpperText(PathExtension(Source));
      markup = std::find(MarkupExtensions.begin(), MarkupExtensions.end(), ext) !=
               MarkupExtensions.end();
    }
    try {
      if (markup)
        engine.ConvertMarkup();
      else
        engine.ConvertPlain();
    } catch (const ENotValid& e) {
      if (std::strcmp(e.what(), "EOF") != 0) throw;
    }
    engine.Finish();
  } catch (const ENotValid& e) {
    error = e;
  } catch (...) {
    foreign = std::current_exception();
  }

  bool failed = error.has_value() || foreign != nullptr;
  if (src && !src->Close()) {
    if (!failed) error = ENotValid("Can't close source file!");
    failed = true;
  }
  if (dst && !dst->Close()) {
    if (!failed) error = ENotValid("Can't close destination file!");
    failed = true;
  }
  if (!failed) return Dest;

  if (dst) fs.DeleteCreated(Dest, dst->Id());
  if (foreign) std::rethrow_exception(foreign);
  throw *error;
}
