#include "converter/core/BlockReader.h"

BlockReaderBase::BlockReaderBase(std::shared_ptr<platform::InputFile> src, std::size_t blockSize,
                                 std::uint64_t aheadFrom, bool* sourceHandedOver)
    : shared_(std::make_shared<Shared>()), aheadFrom_(aheadFrom), sourceHandedOver_(sourceHandedOver) {
  shared_->src = std::move(src);
  shared_->size = blockSize;
  shared_->buffers[0].reset(new char[blockSize + kSlack]);
  hasBuffer_[0] = true;
  if (sourceHandedOver_ != nullptr) *sourceHandedOver_ = false;
}

BlockReaderBase::~BlockReaderBase() {
  Shared& s = *shared_;
  if (!s.worker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stop = true;
    if (s.inRead) {
      // Once its read returns, the thread sees `stop` and ends, and the last
      // owner of the source closes it. It touches nothing of this object.
      s.worker.detach();
      if (sourceHandedOver_ != nullptr) *sourceHandedOver_ = true;
      return;
    }
  }
  s.changed.notify_one();
  s.worker.join();
}

BlockReaderBase::Result BlockReaderBase::Shared::ReadInto(char* buf) {
  Result r;
  try {
    r.ok = src->Read(buf, size, r.count);
  } catch (...) {
    r.error = std::current_exception();
  }
  return r;
}

void BlockReaderBase::Prepare(Result& r, std::size_t slot, bool ahead) {
  if (r.prepared || !r.ok || r.error || r.count == 0) return;
  PrepareSlot(slot, shared_->buffers[slot].get(), r.count, ahead && roomy_[slot]);
  r.prepared = true;
}

void BlockReaderBase::SetPreparing(bool on) {
  const bool ahead = ReadingAhead();
  MakeRooms(hasBuffer_, ahead);
  for (std::size_t i = 0; i < kRing; ++i) roomy_[i] = roomy_[i] || (hasBuffer_[i] && ahead);
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->preparing = on;
  }
  preparing_ = on;
  if (on) Prepare(last_, current_, false);
}

bool BlockReaderBase::Next(const char*& data, std::size_t& count) {
  Shared& s = *shared_;
  // A caller that goes on after the last read gets what a read past the end
  // would give, without one being made.
  if (ended_) {
    current_ = 0;
    last_ = Result{};
    data = s.buffers[0].get();
    count = 0;
    return true;
  }
  Result r;
  std::size_t at = 0;
  if (!s.worker.joinable()) {
    r = s.ReadInto(s.buffers[0].get());
    // A first block that fills the buffer: the file may be worth reading
    // ahead, unless the system tells a size too small for it.
    if (first_ && !r.Last() && r.count == s.size) {
      const std::uint64_t size = aheadFrom_ > 0 ? s.src->SizeHint() : 0;
      if (size == 0 || size >= aheadFrom_) StartReadingAhead();
    }
    first_ = false;
  } else {
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.read == s.taken) {
      s.callerWaits = true;
      s.changed.wait(lock, [&s] { return s.read > s.taken; });
      s.callerWaits = false;
    }
    at = s.taken % kRing;
    r = std::move(s.results[at]);
    // The block handed out before is no longer in use: its buffer is free.
    ++s.taken;
    const bool wake = s.readerWaits && s.Free() >= s.WakeAt();
    lock.unlock();
    if (wake) s.changed.notify_one();
  }
  if (r.error) {
    ended_ = true;
    std::rethrow_exception(r.error);
  }
  ended_ = r.Last();
  if (preparing_) Prepare(r, at, false);
  current_ = at;
  last_ = r;
  data = s.buffers[at].get();
  count = r.ok ? r.count : 0;
  return r.ok;
}

void BlockReaderBase::StartReadingAhead() {
  Shared& s = *shared_;
  if (!s.src->MayReadAhead()) return;
  try {
    for (std::size_t i = 1; i < kRing; ++i) {
      s.buffers[i].reset(new char[s.size + kSlack]);
      hasBuffer_[i] = true;
    }
    if (preparing_) {
      MakeRooms(hasBuffer_, true);
      for (std::size_t i = 1; i < kRing; ++i) roomy_[i] = true;
    }
    // The first block, in buffers[0], counts as read and handed out.
    s.read = s.taken = 1;
    // The reader's first step is to take the lock: it is placed before it
    // can do anything, let alone end.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.worker = std::thread(&BlockReaderBase::Work, shared_, this);
    s.placement = platform::StartAwayFromCaller(s.worker);
  } catch (const std::exception&) {
    // No thread or no memory to be had: the reads are made as they are needed.
    for (std::size_t i = 1; i < kRing; ++i) {
      s.buffers[i].reset();
      hasBuffer_[i] = false;
    }
  }
}

// `reader` is used only to prepare a block, and only while `stop` is not
// set: the reader's destructor then waits for this thread.
void BlockReaderBase::Work(std::shared_ptr<Shared> shared, BlockReaderBase* reader) {
  Shared& s = *shared;
  std::unique_lock<std::mutex> lock(s.mutex);
  // On a processor of its own now; from here on the system may put it anywhere.
  platform::RunAnywhere(s.placement);
  for (;;) {
    if (s.Free() == 0 && !s.stop) {
      s.readerWaits = true;
      s.changed.wait(lock, [&s] { return s.Free() >= s.WakeAt() || s.stop; });
      s.readerWaits = false;
    }
    if (s.stop) return;
    const std::size_t slot = s.read % kRing;
    const bool preparing = s.preparing;
    s.inRead = true;
    lock.unlock();
    Result r = s.ReadInto(s.buffers[slot].get());
    lock.lock();
    s.inRead = false;
    if (s.stop) return;
    if (preparing) {
      lock.unlock();
      reader->Prepare(r, slot, true);
      lock.lock();
    }
    s.results[slot] = r;
    ++s.read;
    if (s.callerWaits) s.changed.notify_one();
    if (r.Last()) return;
  }
}
