// An in-memory file system for the fuzz targets: one source text, reads cut
// to a repeating pattern of sizes, and a destination that collects what is
// written.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace fuzzing {

// Open streams refer to the strings and sizes held here rather than copying them, so this object
// must outlive them and an entry must not be erased while a stream on it is open. Adding other
// files is harmless, because a std::map never moves its entries.
class MemoryFileSystem final : public platform::FileSystem {
 public:
  std::map<std::string, std::string> files;
  // Must not be empty, since Read takes its index modulo the size. Each opened input starts again
  // at the first entry.
  std::vector<std::size_t> readSizes{16384};  // cycled
  bool readAhead = false;                     // the source may be read ahead

  std::unique_ptr<platform::InputFile> OpenRead(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return nullptr;
    return std::make_unique<Input>(it->second, readSizes, readAhead);
  }
  std::unique_ptr<platform::OutputFile> Create(const std::string& path) override {
    // The subscript makes a missing entry and clear() empties an existing one, so writing starts
    // from nothing either way.
    files[path].clear();
    return std::make_unique<Output>(files[path]);
  }
  bool Exists(const std::string& path) override { return files.count(path) != 0; }
  bool SameFile(const std::string& a, const std::string& b) override {
    return a == b && files.count(a) != 0;
  }
  // Goes by the path alone, as Id() gives the same default value for every output.
  bool DeleteCreated(const std::string& path, const platform::FileId&) override {
    return files.erase(path) != 0;
  }

 private:
  class Input final : public platform::InputFile {
   public:
    Input(const std::string& data, const std::vector<std::size_t>& sizes, bool ahead)
        : data_(data), sizes_(sizes), ahead_(ahead) {}
    bool Read(char* buf, std::size_t size, std::size_t& count) override {
      // A size of 0 counts as 1: a read of no bytes before the end would look like the end.
      std::size_t limit = std::max<std::size_t>(1, sizes_[reads_++ % sizes_.size()]);
      // pos_ never passes the end, so the subtraction cannot wrap. Ten bytes read with the pattern
      // {7} and a large buffer give counts 7, 3 and then 0, still returning true.
      count = std::min({size, limit, data_.size() - pos_});
      std::memcpy(buf, data_.data() + pos_, count);
      pos_ += count;
      return true;
    }
    bool MayReadAhead() override { return ahead_; }
    bool Close() override { return true; }

   private:
    const std::string& data_;
    const std::vector<std::size_t>& sizes_;
    const bool ahead_;
    std::size_t pos_ = 0;
    std::size_t reads_ = 0;
  };

  class Output final : public platform::OutputFile {
   public:
    explicit Output(std::string& data) : data_(data) {}
    bool Write(const char* buf, std::size_t size, std::size_t& count) override {
      data_.append(buf, size);
      count = size;
      return true;
    }
    bool Close() override { return true; }
    platform::FileId Id() const override { return {}; }

   private:
    std::string& data_;
  };
};

}  // namespace fuzzing
