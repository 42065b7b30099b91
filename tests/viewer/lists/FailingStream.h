// An input stream over bytes that fails after them, as a list file does whose
// read fails part-way (a bad sector, a device, a /proc file).
#pragma once

#include <algorithm>
#include <cstddef>
#include <ios>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>

// Reads `bytes` in blocks of `block`, then throws from its read, as a file
// stream's buffer does on a read error.
class FailingBuffer final : public std::streambuf {
 public:
  FailingBuffer(std::string bytes, std::size_t block) : bytes_(std::move(bytes)), block_(block) {}

 protected:
  int_type underflow() override {
    if (next_ >= bytes_.size()) throw std::ios_base::failure("read error");
    const std::size_t n = std::min(block_, bytes_.size() - next_);
    setg(bytes_.data() + next_, bytes_.data() + next_, bytes_.data() + next_ + n);
    next_ += n;
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string bytes_;
  std::size_t block_;
  std::size_t next_ = 0;
};

// A stream that owns its FailingBuffer.
class FailingStream final : public std::istream {
 public:
  FailingStream(std::string bytes, std::size_t block)
      : std::istream(nullptr), buffer_(std::move(bytes), block) {
    rdbuf(&buffer_);
  }

 private:
  FailingBuffer buffer_;
};
