// With CHARSET: the source read in its own character set and handed on as
// UTF-8, a source file in front of the real one. Everything after the
// reads (the block reader, reading ahead, the scans) sees UTF-8 and nothing
// else of this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/TextDecoder.h"

// The message of a page whose character set the system cannot convert.
inline constexpr char kCharsetMessage[] = "Can't convert source file's character set!";

class DecodedSource final : public platform::InputFile {
 public:
  // `fallback`: the character set of a page that declares none and is not
  // UTF-8 (charset::DetectCharset).
  DecodedSource(std::shared_ptr<platform::InputFile> raw, std::string fallback);

  // The first read takes the first kHeadBytes of the source (fewer only at
  // its end), finds its character set, and raises ENotValid with
  // kCharsetMessage when the system cannot convert it. A failed read of the
  // source fails this read; nothing is read after it or after the end.
  // Every read but the last delivers at least one byte; `size` must be at
  // least 4. A character cut by the end of a read of the source waits for
  // the next one and converts whole.
  bool Read(char* buf, std::size_t size, std::size_t& count) override;
  std::uint64_t SizeHint() override { return raw_->SizeHint(); }
  bool MayReadAhead() override { return raw_->MayReadAhead(); }
  bool Close() override { return raw_->Close(); }

  // The page's bytes whose character set is decided: the engine's first block.
  static constexpr std::size_t kHeadBytes = 126976;
  // Bytes of the source converted at a time, when it is not UTF-8.
  static constexpr std::size_t kRawBlock = 32768;

 private:
  bool Start();
  // A read of the source; at the end (or after a failure) no more are made.
  bool ReadRaw(char* buf, std::size_t size, std::size_t& count);
  // Decodes the bytes of carry_ and [p, p + n) into pending_; `last` at the end.
  void Decode(const char* p, std::size_t n, bool last);

  std::shared_ptr<platform::InputFile> raw_;
  std::string fallback_;
  bool started_ = false;
  bool ended_ = false;  // the source's end is read
  bool utf8_ = false;
  std::unique_ptr<platform::TextDecoder> decoder_;  // when not UTF-8
  std::string pending_;                             // converted, not handed out yet
  std::size_t pendingAt_ = 0;
  std::string carry_;  // the bytes of a character cut by a read's end
  std::unique_ptr<char[]> rawBuf_;
};
