#include "converter/core/DecodedSource.h"

#include <algorithm>
#include <cstring>

#include "converter/core/Charset.h"
#include "converter/core/ENotValid.h"
#include "converter/core/Utf8Text.h"

DecodedSource::DecodedSource(std::shared_ptr<platform::InputFile> raw, std::string fallback)
    : raw_(std::move(raw)), fallback_(std::move(fallback)) {}

bool DecodedSource::ReadRaw(char* buf, std::size_t size, std::size_t& count) {
  count = 0;
  if (ended_) return true;
  if (!raw_->Read(buf, size, count)) {
    ended_ = true;
    return false;
  }
  if (count == 0) ended_ = true;
  return true;
}

void DecodedSource::Decode(const char* p, std::size_t n, bool last) {
  if (!carry_.empty()) {
    carry_.append(p, n);
    std::string bytes;
    bytes.swap(carry_);
    Decode(bytes.data(), bytes.size(), last);
    return;
  }
  const std::size_t taken =
      utf8_ ? utf8::Repair(p, n, last, pending_) : decoder_->Decode(p, n, last, pending_);
  carry_.assign(p + taken, n - taken);
}

// The page's first bytes decide its character set; whatever the reads of
// the source deliver, they are the same bytes.
bool DecodedSource::Start() {
  started_ = true;
  // Not filled first: a small page touches only the memory its bytes take
  // (a 19 KB page: 138 page faults a process to 116, perf stat -r 400).
  std::unique_ptr<char[]> room(new char[kHeadBytes]);
  std::size_t have = 0;
  while (have < kHeadBytes) {
    std::size_t got = 0;
    if (!ReadRaw(room.get() + have, kHeadBytes - have, got)) return false;
    if (got == 0) break;
    have += got;
  }
  const std::string_view head(room.get(), have);
  const charset::PageCharset page = charset::DetectCharset(head, ended_, fallback_);
  utf8_ = page.encoding == "utf-8";
  if (!utf8_) {
    decoder_ = charset::OpenDecoder(page.encoding);
    if (!decoder_) throw ENotValid(kCharsetMessage);
    rawBuf_.reset(new char[kRawBlock]);
  }
  Decode(head.data() + page.bom, head.size() - page.bom, ended_);
  return true;
}

bool DecodedSource::Read(char* buf, std::size_t size, std::size_t& count) {
  count = 0;
  if (!started_ && !Start()) return false;
  for (;;) {
    if (pendingAt_ < pending_.size()) {
      count = std::min(size, pending_.size() - pendingAt_);
      std::memcpy(buf, pending_.data() + pendingAt_, count);
      pendingAt_ += count;
      if (pendingAt_ == pending_.size()) {
        pending_.clear();
        pendingAt_ = 0;
      }
      return true;
    }
    if (ended_) {
      if (carry_.empty()) return true;
      Decode("", 0, true);
      continue;
    }
    if (utf8_) {
      // UTF-8 is read straight into the caller's buffer and handed on as it
      // is when valid, as it almost always is.
      const std::size_t carried = carry_.size();
      std::memcpy(buf, carry_.data(), carried);
      std::size_t got = 0;
      if (!ReadRaw(buf + carried, size - carried, got)) return false;
      carry_.clear();
      const std::size_t n = carried + got;
      std::size_t valid = utf8::ValidPrefix(buf, n);
      if (valid < n) {
        std::size_t length = 0;
        if (got > 0 &&
            utf8::Next(reinterpret_cast<const unsigned char*>(buf) + valid, n - valid, length) == utf8::Sequence::kCut) {
          carry_.assign(buf + valid, n - valid);  // a character the next read completes
        } else {
          pending_.assign(buf, valid);
          Decode(buf + valid, n - valid, got == 0);
          continue;
        }
      }
      if (valid == 0) continue;
      count = valid;
      return true;
    }
    std::size_t got = 0;
    if (!ReadRaw(rawBuf_.get(), kRawBlock, got)) return false;
    Decode(rawBuf_.get(), got, got == 0);
  }
}
