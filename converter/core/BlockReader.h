// The source's blocks, one read at a time.
//
// Every read asks for the same number of bytes, and the reads are made one
// after another, exactly as a loop of reads would make them; after a read that
// delivers nothing or fails, no further read is made. Only when they are made
// may differ: from a file that allows it (InputFile::MayReadAhead) and is
// large enough, the next blocks are read on a second thread while the caller
// works on the current one, so that the system's copy of the bytes and the
// caller's work overlap. A read is handed out in its turn: a failure, the end
// of the input or an error raised by the read reaches the caller at the same
// call as without reading ahead.
//
// Each block may carry a room of the caller's type `Room` for what a
// preparer finds in it (the markup scan's map, the part converted ahead).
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

// Work on a block once it is read and before it is handed out: reading
// ahead, on the reading thread, beside the caller's work on an earlier
// block; otherwise on the caller's. `ahead` is true on the reading thread
// only, for the rooms made for reading ahead (Room(true)). It must not raise.
template <class Room>
class BlockPreparer {
 public:
  virtual void Prepare(const char* data, std::size_t count, Room& room, bool ahead) = 0;

 protected:
  ~BlockPreparer() = default;
};

// The ring, the reads and the reading thread, whatever the rooms are.
class BlockReaderBase {
 public:
  BlockReaderBase(const BlockReaderBase&) = delete;
  BlockReaderBase& operator=(const BlockReaderBase&) = delete;

  // The result of the next read: false when it failed, otherwise its bytes,
  // which stay valid until the next call. An error of another kind raised by
  // the read is raised here. kSlack bytes after the block's size may be read
  // too (their values mean nothing), so that whole words can be read over a
  // block's end.
  bool Next(const char*& data, std::size_t& count);
  static constexpr std::size_t kSlack = 64;

  // True once a second thread reads ahead.
  bool ReadingAhead() const { return shared_ && shared_->worker.joinable(); }
  // The most blocks read before the caller asks for them.
  static constexpr std::size_t kMostAhead = 4;

 protected:
  // A source that fills its first block is read ahead when it may be and its
  // size, where the system tells it, is at least `aheadFrom` bytes: a second
  // thread and its buffers cost more than they give on a file of a few
  // blocks.
  BlockReaderBase(std::shared_ptr<platform::InputFile> src, std::size_t blockSize, std::uint64_t aheadFrom,
                  bool* sourceHandedOver);
  // Ends the reader without waiting for a read under way: a reading thread
  // inside a read (which may never return: a stalled share) is left to end
  // by itself, holding the source, which it then closes by destroying it;
  // `*sourceHandedOver` is then true, and the caller must not close the
  // source. Otherwise the thread is joined (it may be preparing a block).
  ~BlockReaderBase();

  // Room for the blocks that have buffers and none yet (MakeRooms), and the
  // work on one of them (PrepareSlot); the rooms live in the subclass.
  virtual void MakeRooms(const bool* hasBuffer, bool ahead) = 0;
  virtual void PrepareSlot(std::size_t slot, const char* data, std::size_t count, bool ahead) = 0;
  // Sets whether blocks are prepared from now on; the one handed out last
  // is prepared now, on this thread.
  void SetPreparing(bool on);
  std::size_t current_ = 0;  // the buffer handed out last

 private:
  // Blocks in the ring when reading ahead: the one the caller has, and up to
  // kRing - 1 read before they are asked for. Bare reads are several times
  // faster than the scan, so the ring is mostly full and the reader asleep;
  // it is then woken only once half the ring is free, since waking a thread
  // costs about as much as a read. A reader that prepares the blocks has a
  // share of the caller's work in each: it is woken as soon as a buffer is
  // free, since the time it sleeps is that work undone.
  static constexpr std::size_t kRing = kMostAhead + 1;
  static constexpr std::size_t kWakeAt = 3;

  struct Result {
    bool ok = false;
    std::size_t count = 0;
    std::exception_ptr error;
    bool prepared = false;  // the preparer has seen it
    // After this result no read is made.
    bool Last() const { return !ok || count == 0 || error; }
  };
  // What the reading thread uses: kept alive by the thread itself, so that
  // the reader can end while the thread is still inside a read.
  struct Shared {
    std::shared_ptr<platform::InputFile> src;
    std::size_t size = 0;
    std::unique_ptr<char[]> buffers[kRing];  // block k in buffers[k % kRing]
    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    // Under mutex:
    std::size_t read = 0;   // blocks read
    std::size_t taken = 0;  // blocks handed out
    bool readerWaits = false;
    bool callerWaits = false;
    bool inRead = false;  // the reading thread is inside a read
    bool stop = false;
    bool preparing = false;
    Result results[kRing];
    platform::ThreadPlacement placement;  // where the reader was started

    Result ReadInto(char* buf);
    // Buffers the reader may fill: the ring less those read and not yet
    // handed out, less the one the caller has.
    std::size_t Free() const { return taken + kRing - 1 - read; }
    std::size_t WakeAt() const { return preparing ? 1 : kWakeAt; }
  };
  void Prepare(Result& r, std::size_t slot, bool ahead);
  void StartReadingAhead();
  static void Work(std::shared_ptr<Shared> shared, BlockReaderBase* reader);

  std::shared_ptr<Shared> shared_;
  const std::uint64_t aheadFrom_;
  bool* const sourceHandedOver_;
  bool preparing_ = false;  // the caller's copy of shared_->preparing
  bool hasBuffer_[kRing] = {};
  bool roomy_[kRing] = {};  // the room was made for reading ahead
  Result last_;             // what the read of the block handed out last gave
  bool first_ = true;
  bool ended_ = false;
};

template <class Room>
class BlockReader final : public BlockReaderBase {
 public:
  BlockReader(std::shared_ptr<platform::InputFile> src, std::size_t blockSize, std::uint64_t aheadFrom = 0,
              bool* sourceHandedOver = nullptr)
      : BlockReaderBase(std::move(src), blockSize, aheadFrom, sourceHandedOver) {}

  // From now on every block that Next hands out with bytes has been through
  // `preparer`, and so has the one handed out last (now, on this thread).
  // The preparer outlives the reader's reading thread.
  void SetPreparer(BlockPreparer<Room>* preparer) {
    preparer_ = preparer;
    SetPreparing(true);
  }
  // The room kept with the block handed out last.
  const Room& RoomOfCurrent() const { return *rooms_[current_]; }

 private:
  void MakeRooms(const bool* hasBuffer, bool ahead) override {
    for (std::size_t i = 0; i < kMostAhead + 1; ++i)
      if (hasBuffer[i] && !rooms_[i]) rooms_[i] = std::make_unique<Room>(ahead);
  }
  void PrepareSlot(std::size_t slot, const char* data, std::size_t count, bool ahead) override {
    preparer_->Prepare(data, count, *rooms_[slot], ahead);
  }

  BlockPreparer<Room>* preparer_ = nullptr;
  std::unique_ptr<Room> rooms_[kMostAhead + 1];
};
