// A file system that wraps another and fails on purpose.
//
// Only what a test switches on fails: the open, the create, the Nth read or
// write (counted from 1 over the whole file system), either close, a write
// that reports fewer bytes than asked. Reads can be cut short to a fixed
// pattern of 1..N bytes a call, so tests can move block boundaries anywhere,
// and can be kept from being made ahead of need.
// It records the size of every write and the number of reads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace testing_support {

struct Faults {
  bool failOpen = false;
  bool failCreate = false;
  int failReadNumber = 0;   // 0: never
  int failWriteNumber = 0;  // 0: never
  int shortWriteNumber = 0; // this write reports one byte fewer than asked
  bool failInputClose = false;
  bool failOutputClose = false;
  // When not empty, read k (from 0) asks for at most shortReads[k % size]
  // bytes.
  std::vector<std::size_t> shortReads;
  // The file never lets its reads be made ahead of need.
  bool readsInTurn = false;
};

class FaultFileSystem final : public platform::FileSystem {
 public:
  explicit FaultFileSystem(platform::FileSystem& base) : base_(base) {}
  // A source may outlive the conversion that opened it: a reading thread
  // still inside a read when the conversion failed lets it go when the read
  // returns. Its files use this object, which waits for them.
  ~FaultFileSystem() override {
    std::unique_lock<std::mutex> lock(mutex_);
    inputsGone_.wait(lock, [this] { return liveInputs_ == 0; });
  }

  Faults faults;
  std::atomic<int> reads{0};  // the reading thread counts too
  std::vector<std::size_t> writes;  // size of each successful write call
  int inputCloses = 0;
  int outputCloses = 0;

  std::unique_ptr<platform::InputFile> OpenRead(const std::string& path) override {
    if (faults.failOpen) return nullptr;
    auto file = base_.OpenRead(path);
    if (!file) return nullptr;
    return std::make_unique<Input>(*this, std::move(file));
  }

  std::unique_ptr<platform::OutputFile> Create(const std::string& path) override {
    if (faults.failCreate) return nullptr;
    auto file = base_.Create(path);
    if (!file) return nullptr;
    return std::make_unique<Output>(*this, std::move(file));
  }

  bool Exists(const std::string& path) override { return base_.Exists(path); }
  bool SameFile(const std::string& a, const std::string& b) override { return base_.SameFile(a, b); }
  bool DeleteCreated(const std::string& path, const platform::FileId& id) override {
    return base_.DeleteCreated(path, id);
  }

 private:
  class Input final : public platform::InputFile {
   public:
    Input(FaultFileSystem& fs, std::unique_ptr<platform::InputFile> base)
        : fs_(fs), base_(std::move(base)) {
      std::lock_guard<std::mutex> lock(fs_.mutex_);
      ++fs_.liveInputs_;
    }
    ~Input() override {
      base_.reset();
      std::lock_guard<std::mutex> lock(fs_.mutex_);
      --fs_.liveInputs_;
      fs_.inputsGone_.notify_all();
    }
    bool Read(char* buf, std::size_t size, std::size_t& count) override {
      int n = ++fs_.reads;
      if (n == fs_.faults.failReadNumber) return false;
      if (!fs_.faults.shortReads.empty()) {
        const auto& pattern = fs_.faults.shortReads;
        size = std::min(size, pattern[static_cast<std::size_t>(n - 1) % pattern.size()]);
      }
      return base_->Read(buf, size, count);
    }
    bool MayReadAhead() override { return !fs_.faults.readsInTurn && base_->MayReadAhead(); }
    bool Close() override {
      ++fs_.inputCloses;
      bool ok = base_->Close();
      return ok && !fs_.faults.failInputClose;
    }

   private:
    FaultFileSystem& fs_;
    std::unique_ptr<platform::InputFile> base_;
  };

  class Output final : public platform::OutputFile {
   public:
    Output(FaultFileSystem& fs, std::unique_ptr<platform::OutputFile> base)
        : fs_(fs), base_(std::move(base)) {}
    bool Write(const char* buf, std::size_t size, std::size_t& count) override {
      int n = static_cast<int>(fs_.writes.size()) + 1;
      if (n == fs_.faults.failWriteNumber) {
        fs_.writes.push_back(0);
        count = 0;
        return false;
      }
      if (n == fs_.faults.shortWriteNumber && size > 0) --size;
      bool ok = base_->Write(buf, size, count);
      fs_.writes.push_back(count);
      return ok;
    }
    bool Close() override {
      ++fs_.outputCloses;
      bool ok = base_->Close();
      return ok && !fs_.faults.failOutputClose;
    }
    platform::FileId Id() const override { return base_->Id(); }

   private:
    FaultFileSystem& fs_;
    std::unique_ptr<platform::OutputFile> base_;
  };

  platform::FileSystem& base_;
  std::mutex mutex_;
  std::condition_variable inputsGone_;
  int liveInputs_ = 0;
};

}  // namespace testing_support
