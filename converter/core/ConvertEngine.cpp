#include "converter/core/ConvertEngine.h"

#include "converter/core/ByteVector.h"
#include "converter/core/ScanBytes.h"

namespace {
// Bytes after the output buffer's FlushLimit + 10 that sixteen-byte stores
// past a run's end may touch; they are never written out.
constexpr std::size_t kOutSlack = 64;
}  // namespace

TConvertEngine::TConvertEngine(const Tables& tables, std::shared_ptr<platform::InputFile> src,
                               platform::OutputFile& dst, bool* sourceHandedOver)
    : tables_(tables),
      dst_(dst),
      reader_(std::move(src), BufferSize, ReadAheadFrom, sourceHandedOver),
      outBuffer_(new char[BufferSize + kOutSlack]),
      OutBuf(outBuffer_.get()) {}

TConvertEngine::~TConvertEngine() = default;

void TConvertEngine::ReadFirstBlock() {
  std::size_t got = 0;
  if (!reader_.Next(InBuf, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
}

bool TConvertEngine::NextBlock() {
  if (aheadOnly_) return false;
  std::size_t got = 0;
  // The end of the input is told apart from a read failure, so it never
  // turns into one.
  if (!reader_.Next(InBuf, got)) throw ENotValid("Can't read source file!");
  InCount = static_cast<int>(got);
  InPos = 0;
  if (InCount == 0) return false;
  if (map_ != nullptr) UseRoom();
  return true;
}

bool TConvertEngine::Flush() {
  if (aheadOnly_) {
    full_ = true;
    return false;
  }
  std::size_t written = 0;
  if (!dst_.Write(OutBuf, static_cast<std::size_t>(OutCount), written) ||
      written != static_cast<std::size_t>(OutCount))
    throw ENotValid("Can't write destination file!");
  OutCount = 0;
  return true;
}

// A full buffer is written only when the next byte arrives, in pieces of
// exactly FlushLimit.
void TConvertEngine::WriteRun(const char* p, std::size_t n) {
  while (n > 0) {
    if (OutCount >= FlushLimit && !Flush()) return;
    const std::size_t k = std::min(n, static_cast<std::size_t>(FlushLimit - OutCount));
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
  Flush();
  std::size_t written = 0;
  if (!dst_.Write("\r\n", 2, written) || written != 2) throw ENotValid("Can't write destination file!");
}

void TConvertEngine::CopyPlainText() {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(InBuf);
  const unsigned char* p = in + InPos;
  const unsigned char* end = in + InCount;
  while (end - p >= 16 && OutCount <= FlushLimit - 16) {
    bytes16::Vec v = bytes16::Load(p);
    v = bytes16::Replace(v, scan::kPlainToBlank, 32);
    v = bytes16::Replace(v, scan::kPlainToCr, 13);
    bytes16::Store(OutBuf + OutCount, v);
    OutCount += 16;
    p += 16;
  }
  for (; p < end; ++p) WriteByte(scan::kPlainMap[*p]);
  InPos = InCount;
}

void TConvertEngine::ConvertPlain() {
  do {
    CopyPlainText();
  } while (NextBlock());
}
