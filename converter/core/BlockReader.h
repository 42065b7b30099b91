// The source's blocks, one read at a time.
//
// Every read asks for the same number of bytes, and the reads are made one
// after another, exactly as a loop of reads would make them; after a read that
// delivers nothing or fails, no further read is made. Only when they are made
// may differ: from a file that allows it (InputFile::MayReadAhead), larger
// than one block, the next blocks are read on a second thread while the
// caller works on the current one, so that the system's copy of the bytes and
// the caller's work overlap. A read is handed out in its turn: a failure, the end
// of the input or an error raised by the read reaches the caller at the same
// call as without reading ahead.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/Threads.h"

class BlockReader {
 public:
  // Work on a block once it is read and before it is handed out: `fn` gets
  // the context given with it, the block's bytes and the block's own room for
  // what it finds: `extraSize` bytes, and `aheadSize` more when `ahead`.
  // Reading ahead, it runs on the reading thread, beside the caller's work on
  // an earlier block; otherwise on the caller's. `ahead` is true on the
  // reading thread only, and only for the buffers made for reading ahead
  // (not for the first, when `fn` was set before it started).
  // It must not raise.
  using PrepareFn = void (*)(void* context, const char* data, std::size_t count, void* extra, bool ahead);

  // A source that fills its first block is read ahead when it may be
  // (InputFile::MayReadAhead) and its size, where the system tells it, is
  // at least `aheadFrom` bytes: a second thread and its buffers cost more
  // than they give on a file of a few blocks.
  BlockReader(platform::InputFile& src, std::size_t blockSize, std::size_t extraSize = 0,
              std::size_t aheadSize = 0, std::uint64_t aheadFrom = 0);
  // Waits for a read under way to end; makes no further one.
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The result of the next read: false when it failed, otherwise its bytes,
  // which stay valid until the next call. An error of another kind raised by
  // the read is raised here. kSlack bytes after the block's size may be read
  // too (their values mean nothing), so that whole words can be read over a
  // block's end.
  bool Next(const char*& data, std::size_t& count);
  static constexpr std::size_t kSlack = 64;

  // From now on every block that Next hands out with bytes has been through
  // `fn`, and so has the one handed out last (now, on this thread).
  void SetPrepare(PrepareFn fn, void* context);
  // The room kept with the block handed out last.
  void* Extra() const { return extras_[current_].get(); }

  // How the reading thread keeps pace with the caller, for a prepare
  // function that shares the caller's work, as it stands when that function
  // runs on the reading thread: the blocks read before the one being
  // prepared and not yet handed out, the times a block was handed to a
  // caller already waiting for it, and how long the read of the block being
  // prepared took. Read on the reading thread only.
  struct Pace {
    std::size_t ready = 0;
    std::size_t late = 0;
    double readSeconds = 0;
  };
  const Pace& PaceOnReadingThread() const { return pace_; }

  // True once a second thread reads ahead (for tests).
  bool ReadingAhead() const { return worker_.joinable(); }
  // The most blocks read before the caller asks for them.
  static constexpr std::size_t kMostAhead = 4;

 private:
  // Blocks in the ring when reading ahead: the one the caller has, and up to
  // kRing - 1 read before they are asked for. Bare reads are several times
  // faster than the scan, so the ring is mostly full and the reader asleep;
  // it is then woken only once half the ring is free, since waking a thread
  // costs about as much as a read. A reader that prepares the blocks has a
  // share of the caller's work in each: it is woken as soon as a buffer is
  // free, since the time it sleeps is that work undone.
  static constexpr std::size_t kRing = kMostAhead + 1;
  // A sleeping reader that only reads is woken when this many buffers are free.
  static constexpr std::size_t kWakeAt = 3;
  std::size_t WakeAt() const { return prepare_ != nullptr ? 1 : kWakeAt; }

  struct Result {
    bool ok = false;
    std::size_t count = 0;
    std::exception_ptr error;
    bool prepared = false;  // the prepare function has seen it
    // After this result no read is made.
    bool Last() const { return !ok || count == 0 || error; }
  };
  Result ReadInto(char* buf);
  // Runs `fn` on a block that has bytes, unless it has been.
  void Prepare(Result& r, PrepareFn fn, void* context, std::size_t slot, bool ahead);
  // Room for the blocks there are buffers for and none yet: `extraSize`
  // bytes, and `aheadSize` more when `ahead`.
  void AllocateExtras(bool ahead);

  void StartReadingAhead();
  void Work();
  // Buffers the reader may fill: the ring less those read and not yet
  // handed out, less the one the caller has.
  std::size_t Free() const { return taken_ + kRing - 1 - read_; }

  platform::InputFile& src_;
  const std::size_t size_;
  std::unique_ptr<char[]> buffers_[kRing];  // block k in buffers_[k % kRing]
  const std::size_t extraSize_;
  const std::size_t aheadSize_;
  const std::uint64_t aheadFrom_;
  std::unique_ptr<char[]> extras_[kRing];   // the room kept with each buffer
  bool roomy_[kRing] = {};                  // which has the reading thread's room too
  std::size_t current_ = 0;                 // the buffer handed out last
  Result last_;                             // and what its read gave
  bool first_ = true;
  bool ended_ = false;

  // Shared with the reading thread, under mutex_.
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t read_ = 0;   // blocks read
  std::size_t taken_ = 0;  // blocks handed out
  bool readerWaits_ = false;
  bool callerWaits_ = false;
  bool stop_ = false;
  Pace pace_;  // written by the reading thread alone
  platform::ThreadPlacement placement_;  // where the reader was started
  PrepareFn prepare_ = nullptr;  // written by the caller under mutex_
  void* context_ = nullptr;      // likewise
  Result results_[kRing];
};
