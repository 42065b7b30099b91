#include "converter/engine.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet MakeSet(std::initializer_list<int> bytes) {
  ByteSet s{};
  for (int b : bytes) s[b] = true;
  return s;
}

// Bytes the markup scan treats specially; everything else is copied as is.
constexpr ByteSet kMarkupSpecial = MakeSet({9, 10, 13, 26, '<', '&'});
// Bytes the plain copy changes.
constexpr ByteSet kPlainSpecial = MakeSet({9, 10, 26});
// Bytes that end a tag name and an entity name.
constexpr ByteSet kTagEnd = MakeSet({32, '>', 10, 13});
constexpr ByteSet kEntityEnd = MakeSet({';', '>', 32});

// A '<' followed by one of these is no tag: both bytes are written as text.
constexpr ByteSet MakeLiteralAfterLt() {
  ByteSet s = MakeSet({13, 32});
  for (int c = '1'; c <= '9'; ++c) s[c] = true;
  for (int c = 129; c <= 255; ++c) s[c] = true;
  return s;
}
constexpr ByteSet kLiteralAfterLt = MakeLiteralAfterLt();

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// The first byte in [p, end) that is in `set`, or end.
inline const char* FindIn(const ByteSet& set, const char* p, const char* end) {
  while (p < end && !set[U(*p)]) ++p;
  return p;
}

}  // namespace

std::string FindTag(std::string_view Key) {
  const std::string* v = Tags.Find(UpperText(Key));
  return v ? *v : std::string();
}

std::string FindSymbol(std::string_view Key) {
  const std::string* v = Symbols.Find(UpperText(Key));
  return v ? *v : std::string();
}

std::string_view PathExtension(std::string_view path) {
  std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  if (path.find_first_of("\\/:", dot) != std::string_view::npos) return {};
  return path.substr(dot);
}

TConvertEngine::TConvertEngine(platform::InputFile& src, platform::OutputFile& dst)
    : src_(src), dst_(dst), InBuf(new char[BufferSize]), OutBuf(new char[BufferSize]) {}

void TConvertEngine::ReadFirstBlock() {
  std::size_t got = 0;
  if (!src_.Read(InBuf.get(), BufferSize, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
}

void TConvertEngine::NextBlock() {
  std::size_t got = 0;
  if (!src_.Read(InBuf.get(), BufferSize, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
  // The one way the end of the input is made known; it is raised apart from
  // the read failure above so it never turns into one.
  if (InCount == 0) throw ENotValid("EOF");
}

unsigned char TConvertEngine::ReadByte() {
  if (InPos >= InCount) NextBlock();
  return U(InBuf[InPos++]);
}

void TConvertEngine::UnreadByte() {
  if (InPos > 0) --InPos;
}

void TConvertEngine::FlushOutput() {
  std::size_t written = 0;
  if (!dst_.Write(OutBuf.get(), static_cast<std::size_t>(OutCount), written) ||
      written != static_cast<std::size_t>(OutCount))
    throw ENotValid("Can't write destination file!");
}

void TConvertEngine::WriteByte(unsigned char b) {
  if (OutCount >= FlushLimit) {
    FlushOutput();
    OutCount = 0;
  }
  OutBuf[OutCount++] = static_cast<char>(b);
}

// Byte for byte what WriteByte would do, a run at a time: a full buffer is
// written only when the next byte arrives, in pieces of exactly FlushLimit.
void TConvertEngine::WriteRun(const char* p, std::size_t n) {
  while (n > 0) {
    if (OutCount >= FlushLimit) {
      FlushOutput();
      OutCount = 0;
    }
    std::size_t k = std::min(n, static_cast<std::size_t>(FlushLimit - OutCount));
    std::memcpy(OutBuf.get() + OutCount, p, k);
    OutCount += static_cast<int>(k);
    p += k;
    n -= k;
  }
}

void TConvertEngine::WriteText(std::string_view s) { WriteRun(s.data(), s.size()); }

void TConvertEngine::Finish() {
  if (OutCount == 0) return;  // nothing produced: not even the CR LF
  FlushOutput();
  std::size_t written = 0;
  if (!dst_.Write("\r\n", 2, written) || written != 2)
    throw ENotValid("Can't write destination file!");
}

void TConvertEngine::ConvertPlain() {
  for (;;) {
    const char* p = InBuf.get() + InPos;
    const char* q = FindIn(kPlainSpecial, p, InBuf.get() + InCount);
    WriteRun(p, static_cast<std::size_t>(q - p));
    InPos += static_cast<int>(q - p);
    unsigned char c = ReadByte();
    switch (c) {
      case 9: WriteByte(32); break;
      case 10:
      case 26: WriteByte(13); break;
      default: WriteByte(c); break;  // a byte that began a fresh block
    }
  }
}

unsigned char TConvertEngine::CollectName(const bool* isTerminator, std::size_t keep,
                                          std::string& name, bool& overlong) {
  for (;;) {
    const char* p = InBuf.get() + InPos;
    const char* end = InBuf.get() + InCount;
    const char* q = p;
    while (q < end && !isTerminator[U(*q)]) ++q;
    // Keep only as much of the name as can still match a configured one.
    std::size_t take = std::min(static_cast<std::size_t>(q - p), keep - std::min(keep, name.size()));
    for (std::size_t i = 0; i < take; ++i) name.push_back(UpperChar(p[i]));
    if (static_cast<std::size_t>(q - p) > take) overlong = true;
    InPos = static_cast<int>(q - InBuf.get());
    if (q < end) {
      ++InPos;
      return U(*q);
    }
    NextBlock();
  }
}

void TConvertEngine::SkipComment(unsigned char terminator) {
  // The comment ends at the first "-->" in the bytes from the terminator on.
  // The terminator is never '-', so counting the dashes before each '>' from
  // here finds the same place as sliding a three-byte window.
  (void)terminator;
  int dashes = 0;
  for (;;) {
    const char* p = InBuf.get() + InPos;
    const char* end = InBuf.get() + InCount;
    for (; p < end; ++p) {
      if (*p == '-') {
        if (dashes < 2) ++dashes;
      } else if (*p == '>' && dashes == 2) {
        InPos = static_cast<int>(p + 1 - InBuf.get());
        return;
      } else {
        dashes = 0;
      }
    }
    InPos = InCount;
    NextBlock();
  }
}

void TConvertEngine::SkipPast(char c) {
  for (;;) {
    const char* p = InBuf.get() + InPos;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(InCount - InPos));
    if (hit) {
      InPos = static_cast<int>(static_cast<const char*>(hit) + 1 - InBuf.get());
      return;
    }
    InPos = InCount;
    NextBlock();
  }
}

void TConvertEngine::ConvertMarkup() {
  // What is kept of a name: one byte more than the longest configured name
  // (a longer name cannot match), and enough to tell "!--" apart.
  const std::size_t tagKeep = std::max<std::size_t>(Tags.MaxNameLength(), 3) + 1;
  const std::size_t symbolKeep = Symbols.MaxNameLength() + 1;
  std::string name;
  name.reserve(std::max(tagKeep, symbolKeep));

  for (;;) {
    const char* p = InBuf.get() + InPos;
    const char* q = FindIn(kMarkupSpecial, p, InBuf.get() + InCount);
    WriteRun(p, static_cast<std::size_t>(q - p));
    InPos += static_cast<int>(q - p);

    unsigned char c = ReadByte();
    switch (c) {
      case 9:
      case 10:
      case 13: WriteByte(32); break;
      case 26: WriteByte(13); break;
      case '<': {
        unsigned char b = ReadByte();
        if (b == '<') {
          // The second '<' goes back to the main loop: a run of n '<' before
          // a tag writes n - 1 of them.
          WriteByte('<');
          UnreadByte();
          break;
        }
        if (kLiteralAfterLt[b]) {
          WriteByte('<');
          WriteByte(b);
          break;
        }
        name.clear();
        bool overlong = false;
        unsigned char terminator = b;
        if (!kTagEnd[b]) {
          name.push_back(UpperChar(static_cast<char>(b)));
          terminator = CollectName(kTagEnd.data(), tagKeep, name, overlong);
        }
        if (!overlong && name == "!--") {
          SkipComment(terminator);
          break;
        }
        if (const std::string* v = overlong ? nullptr : Tags.Find(name)) WriteText(*v);
        if (terminator != '>') SkipPast('>');
        break;
      }
      case '&': {
        name.clear();
        bool overlong = false;
        unsigned char terminator = CollectName(kEntityEnd.data(), symbolKeep, name, overlong);
        if (const std::string* v = overlong ? nullptr : Symbols.Find(name)) WriteText(*v);
        if (terminator != ';') WriteByte(terminator);
        break;
      }
      default: WriteByte(c); break;
    }
  }
}

std::string ConvertFile(const std::string& Source, const std::string& Dest, TConvertMode Mode,
                        platform::FileSystem& fs) {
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

    TConvertEngine engine(*src, *dst);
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
