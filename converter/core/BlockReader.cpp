#include "converter/core/BlockReader.h"

#include <chrono>

BlockReader::BlockReader(platform::InputFile& src, std::size_t blockSize, std::size_t extraSize,
                         std::size_t aheadSize, std::uint64_t aheadFrom)
    : src_(src), size_(blockSize), extraSize_(extraSize), aheadSize_(aheadSize), aheadFrom_(aheadFrom) {
  buffers_[0].reset(new char[size_ + kSlack]);
}

BlockReader::~BlockReader() {
  if (!worker_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  worker_.join();
}

BlockReader::Result BlockReader::ReadInto(char* buf) {
  Result r;
  try {
    r.ok = src_.Read(buf, size_, r.count);
  } catch (...) {
    r.error = std::current_exception();
  }
  return r;
}

void BlockReader::AllocateExtras(bool ahead) {
  const std::size_t size = extraSize_ + (ahead ? aheadSize_ : 0);
  if (size == 0) return;
  for (std::size_t i = 0; i < kRing; ++i) {
    if (buffers_[i] && !extras_[i]) {
      extras_[i].reset(new char[size]);
      roomy_[i] = ahead;
    }
  }
}

void BlockReader::Prepare(Result& r, PrepareFn fn, void* context, std::size_t slot, bool ahead) {
  if (fn == nullptr || r.prepared || !r.ok || r.error || r.count == 0) return;
  fn(context, buffers_[slot].get(), r.count, extras_[slot].get(), ahead && roomy_[slot]);
  r.prepared = true;
}

void BlockReader::SetPrepare(PrepareFn fn, void* context) {
  // Without reading ahead there is only the first buffer, and no work for
  // the reading thread to make room for.
  AllocateExtras(worker_.joinable());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    prepare_ = fn;
    context_ = context;
  }
  Prepare(last_, fn, context, current_, false);
}

bool BlockReader::Next(const char*& data, std::size_t& count) {
  // A caller that goes on after the last read gets what a read past the end
  // would give, without one being made.
  if (ended_) {
    current_ = 0;
    last_ = Result{};
    data = buffers_[0].get();
    count = 0;
    return true;
  }
  Result r;
  std::size_t at = 0;
  if (!worker_.joinable()) {
    r = ReadInto(buffers_[0].get());
    // A first block that fills the buffer: the file may be worth reading
    // ahead, unless the system tells a size too small for it.
    if (first_ && !r.Last() && r.count == size_) {
      const std::uint64_t size = aheadFrom_ > 0 ? src_.SizeHint() : 0;
      if (size == 0 || size >= aheadFrom_) StartReadingAhead();
    }
    first_ = false;
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ == taken_) {
      callerWaits_ = true;
      changed_.wait(lock, [this] { return read_ > taken_; });
      callerWaits_ = false;
    }
    at = taken_ % kRing;
    r = std::move(results_[at]);
    // The block handed out before is no longer in use: its buffer is free.
    ++taken_;
    const bool wake = readerWaits_ && Free() >= WakeAt();
    lock.unlock();
    if (wake) changed_.notify_one();
  }
  if (r.error) {
    ended_ = true;
    std::rethrow_exception(r.error);
  }
  ended_ = r.Last();
  Prepare(r, prepare_, context_, at, false);
  current_ = at;
  last_ = r;
  data = buffers_[at].get();
  count = r.ok ? r.count : 0;
  return r.ok;
}

void BlockReader::StartReadingAhead() {
  if (!src_.MayReadAhead()) return;
  try {
    for (std::size_t i = 1; i < kRing; ++i) buffers_[i].reset(new char[size_ + kSlack]);
    if (prepare_ != nullptr) AllocateExtras(true);
    // The first block, in buffers_[0], counts as read and handed out.
    read_ = taken_ = 1;
    // The reader's first step is to take the lock: it is placed before it
    // can do anything, let alone end.
    std::lock_guard<std::mutex> lock(mutex_);
    worker_ = std::thread(&BlockReader::Work, this);
    placement_ = platform::StartAwayFromCaller(worker_);
  } catch (const std::exception&) {
    // No thread or no memory to be had: the reads are made as they are needed.
    for (std::size_t i = 1; i < kRing; ++i) {
      buffers_[i].reset();
      extras_[i].reset();
    }
  }
}

void BlockReader::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  // On a processor of its own now; from here on the system may put it anywhere.
  platform::RunAnywhere(placement_);
  for (;;) {
    if (Free() == 0) {
      readerWaits_ = true;
      changed_.wait(lock, [this] { return Free() >= WakeAt() || stop_; });
      readerWaits_ = false;
    }
    if (stop_) return;
    const std::size_t slot = read_ % kRing;
    const PrepareFn fn = prepare_;
    void* const context = context_;
    pace_.ready = read_ - taken_;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    Result r = ReadInto(buffers_[slot].get());
    pace_.readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Prepare(r, fn, context, slot, true);
    lock.lock();
    results_[read_ % kRing] = r;
    ++read_;
    if (callerWaits_) {
      ++pace_.late;
      changed_.notify_one();
    }
    if (r.Last()) return;
  }
}
