#include "converter/core/BlockReader.h"


BlockReader::BlockReader(platform::InputFile& src, std::size_t blockSize)
    : src_(src), size_(blockSize) {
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

bool BlockReader::Next(const char*& data, std::size_t& count) {
  // A caller that goes on after the last read gets what a read past the end
  // would give, without one being made.
  if (ended_) {
    data = buffers_[0].get();
    count = 0;
    return true;
  }
  Result r;
  char* block = buffers_[0].get();
  if (!worker_.joinable()) {
    r = ReadInto(block);
    // A first block that fills the buffer: the file may be worth reading ahead.
    if (first_ && !r.Last() && r.count == size_) StartReadingAhead();
    first_ = false;
  } else {
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ == taken_) {
      callerWaits_ = true;
      changed_.wait(lock, [this] { return read_ > taken_; });
      callerWaits_ = false;
    }
    const std::size_t at = taken_ % kRing;
    r = std::move(results_[at]);
    block = buffers_[at].get();
    // The block handed out before is no longer in use: its buffer is free.
    ++taken_;
    const bool wake = readerWaits_ && Free() >= kWakeAt;
    lock.unlock();
    if (wake) changed_.notify_one();
  }
  if (r.error) {
    ended_ = true;
    std::rethrow_exception(r.error);
  }
  ended_ = r.Last();
  data = block;
  count = r.ok ? r.count : 0;
  return r.ok;
}

void BlockReader::StartReadingAhead() {
  if (!src_.MayReadAhead()) return;
  try {
    for (std::size_t i = 1; i < kRing; ++i) buffers_[i].reset(new char[size_ + kSlack]);
    // The first block, in buffers_[0], counts as read and handed out.
    read_ = taken_ = 1;
    worker_ = std::thread(&BlockReader::Work, this);
  } catch (const std::exception&) {
    // No thread or no memory to be had: the reads are made as they are needed.
    for (std::size_t i = 1; i < kRing; ++i) buffers_[i].reset();
  }
}

void BlockReader::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (Free() == 0) {
      readerWaits_ = true;
      changed_.wait(lock, [this] { return Free() >= kWakeAt || stop_; });
      readerWaits_ = false;
    }
    if (stop_) return;
    char* buf = buffers_[read_ % kRing].get();
    lock.unlock();
    Result r = ReadInto(buf);
    lock.lock();
    results_[read_ % kRing] = r;
    ++read_;
    if (callerWaits_) changed_.notify_one();
    if (r.Last()) return;
  }
}
