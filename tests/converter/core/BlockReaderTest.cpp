#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "converter/core/BlockReader.h"

namespace {

// One read of a scripted file: `bytes` bytes delivered (each the number of
// the read), or a failure, or an error raised.
struct Step {
  enum Kind { kBytes, kFail, kRaise } kind = kBytes;
  std::size_t bytes = 0;
};
Step Bytes(std::size_t n) { return {Step::kBytes, n}; }
Step Fail() { return {Step::kFail, 0}; }
Step Raise() { return {Step::kRaise, 0}; }

// A file that answers its reads from a script, and records what it was asked.
class ScriptedFile final : public platform::InputFile {
 public:
  ScriptedFile(std::vector<Step> script, bool mayReadAhead, std::uint64_t sizeHint = 0)
      : script_(std::move(script)), mayReadAhead_(mayReadAhead), sizeHint_(sizeHint) {}
  bool Read(char* buf, std::size_t size, std::size_t& count) override {
    asked.push_back(size);
    ++reads;
    const std::size_t k = asked.size() - 1;
    if (k >= script_.size()) {
      ++readsPastScript;
      count = 0;
      return true;
    }
    const Step& step = script_[k];
    if (step.kind == Step::kFail) return false;
    if (step.kind == Step::kRaise) throw std::bad_alloc();
    count = std::min(step.bytes, size);
    std::memset(buf, static_cast<int>('a' + k % 26), count);
    return true;
  }
  bool MayReadAhead() override { return mayReadAhead_; }
  std::uint64_t SizeHint() override { return sizeHint_; }
  bool Close() override { return true; }

  std::vector<std::size_t> asked;  // the size of each read asked for
  std::atomic<int> reads{0};       // their number, for another thread
  int readsPastScript = 0;

 private:
  std::vector<Step> script_;
  bool mayReadAhead_;
  std::uint64_t sizeHint_;
};

constexpr std::size_t kBlock = 1000;

// The reader shares its source with its reading thread, which may end after
// the reader (a read under way is not waited for); here the test owns the
// source, and waits for both to let it go before it looks at what it was asked.
class Lent {
 public:
  explicit Lent(ScriptedFile& file) {
    auto returned = std::make_shared<std::promise<void>>();
    returned_ = returned->get_future();
    file_ = std::shared_ptr<platform::InputFile>(&file, [returned](platform::InputFile*) { returned->set_value(); });
  }
  ~Lent() { returned_.wait(); }
  // For the reader: the only owner from now on.
  std::shared_ptr<platform::InputFile> Give() { return std::move(file_); }

 private:
  std::shared_ptr<platform::InputFile> file_;
  std::future<void> returned_;
};

// What the preparer below found in a block, kept in the block's room.
struct Note {
  explicit Note(bool ahead) : aheadRoom(ahead ? 100 : 0) {}
  const char* data = nullptr;
  std::size_t count = 0;
  char first = 0, last = 0;
  bool ahead = false;
  std::vector<char> aheadRoom;  // made for the rooms of blocks read ahead
};
using Reader = BlockReader<Note>;

// What the caller saw of one call to Next.
std::string Seen(BlockReaderBase& reader, std::size_t k) {
  const char* data = nullptr;
  std::size_t count = 0;
  try {
    if (!reader.Next(data, count)) return "failed";
  } catch (const std::bad_alloc&) {
    return "raised";
  }
  for (std::size_t i = 0; i < count; ++i)
    if (data[i] != static_cast<char>('a' + k % 26)) return "wrong bytes in read " + std::to_string(k);
  return std::to_string(count);
}

struct ScriptRow {
  const char* name;
  std::vector<Step> script;
  std::vector<std::string> seen;  // what the caller sees, call by call
  bool readsAhead;                // when the file allows it
};

// Reading ahead or not, the caller sees the same results at the same calls,
// and the file sees the same reads: each of a whole block, none after the
// end, a failure or an error.
TEST(BlockReader, ReadsAheadWithoutChangingWhatEitherSideSees) {
  const ScriptRow rows[] = {
      {"whole blocks, then the end", {Bytes(kBlock), Bytes(kBlock), Bytes(kBlock), Bytes(0)},
       {"1000", "1000", "1000", "0"}, true},
      {"a short read between whole ones", {Bytes(kBlock), Bytes(10), Bytes(kBlock), Bytes(1), Bytes(0)},
       {"1000", "10", "1000", "1", "0"}, true},
      {"a failure ends the reads", {Bytes(kBlock), Bytes(kBlock), Fail(), Bytes(kBlock)},
       {"1000", "1000", "failed"}, true},
      {"an error raised by a read", {Bytes(kBlock), Raise(), Bytes(kBlock)}, {"1000", "raised"}, true},
      {"the end right after the first block", {Bytes(kBlock), Bytes(0)}, {"1000", "0"}, true},
      {"a short first block: nothing to read ahead", {Bytes(10), Bytes(kBlock), Bytes(0)}, {"10", "1000", "0"},
       false},
      {"a first read that fails", {Fail()}, {"failed"}, false},
  };
  for (const ScriptRow& row : rows) {
    for (bool allowed : {false, true}) {
      const std::string where = std::string(row.name) + (allowed ? ", read ahead" : ", in turn");
      ScriptedFile file(row.script, allowed);
      {
        Lent lent(file);
        Reader reader(lent.Give(), kBlock);
        for (std::size_t k = 0; k < row.seen.size(); ++k) EXPECT_EQ(Seen(reader, k), row.seen[k]) << where;
        EXPECT_EQ(reader.ReadingAhead(), allowed && row.readsAhead) << where;
        // Past the last read: nothing more is read.
        EXPECT_EQ(Seen(reader, row.seen.size()), "0") << where;
      }
      EXPECT_EQ(file.asked, std::vector<std::size_t>(row.seen.size(), kBlock)) << where;
      EXPECT_EQ(file.readsPastScript, 0) << where;
    }
  }
}

// A file is read ahead only from the size given on, where the system tells
// its size; what the caller sees, and the reads made, stay the same.
TEST(BlockReader, ReadAheadOnlyFromTheSizeGiven) {
  const std::vector<Step> script(6, Bytes(kBlock));
  struct SizeRow {
    std::uint64_t sizeHint;
    std::uint64_t aheadFrom;
    bool readsAhead;
  };
  const SizeRow rows[] = {
      {0, 0, true},                  // nothing asked
      {6 * kBlock, 0, true},
      {0, 10 * kBlock, true},        // no size told: as before
      {6 * kBlock, 6 * kBlock, true},
      {6 * kBlock, 6 * kBlock + 1, false},
      {kBlock + 1, 10 * kBlock, false},
  };
  for (const SizeRow& row : rows) {
    const std::string where = std::to_string(row.sizeHint) + " bytes, from " + std::to_string(row.aheadFrom);
    ScriptedFile file(script, true, row.sizeHint);
    {
      Lent lent(file);
      Reader reader(lent.Give(), kBlock, row.aheadFrom);
      for (std::size_t k = 0; k < script.size(); ++k) EXPECT_EQ(Seen(reader, k), "1000") << where;
      EXPECT_EQ(reader.ReadingAhead(), row.readsAhead) << where;
      EXPECT_EQ(Seen(reader, script.size()), "0") << where;
    }
    EXPECT_EQ(file.asked, std::vector<std::size_t>(script.size() + 1, kBlock)) << where;
    EXPECT_EQ(file.readsPastScript, 1) << where;  // the read that tells the end
  }
}

// A caller that stops early (a write failed) ends the reader at once; at
// most the ring's blocks ahead have been read.
TEST(BlockReader, StoppingEarlyReadsAtMostTheRingAhead) {
  ScriptedFile file(std::vector<Step>(100, Bytes(kBlock)), true);
  {
    Lent lent(file);
    Reader reader(lent.Give(), kBlock);
    EXPECT_EQ(Seen(reader, 0), "1000");
    EXPECT_EQ(Seen(reader, 1), "1000");
    ASSERT_TRUE(reader.ReadingAhead());
  }
  EXPECT_LE(file.asked.size(), 2 + BlockReaderBase::kMostAhead);
  EXPECT_GE(file.asked.size(), 2u);
}

// Notes each block in its room, and counts the blocks it saw.
class NotingPreparer final : public BlockPreparer<Note> {
 public:
  void Prepare(const char* data, std::size_t count, Note& note, bool ahead) override {
    note.data = data;
    note.count = count;
    note.first = data[0];
    note.last = data[count - 1];
    note.ahead = ahead;
    // The room for the reading thread's work is there (the sanitizers tell).
    if (ahead) std::fill(note.aheadRoom.begin(), note.aheadRoom.end(), 1);
    EXPECT_TRUE(!ahead || note.aheadRoom.size() == 100);
    ++prepared;
  }
  std::atomic<int> prepared{0};
};

// Every block handed out with bytes has been through the prepare function
// once, and its room holds what that found in it: in turn or reading ahead,
// and for the blocks read ahead before the function was set too. Those read
// ahead after it was set were prepared on the reading thread.
TEST(BlockReader, PreparesEachBlockOnceBeforeHandingItOut) {
  std::vector<Step> script(20, Bytes(kBlock));
  script[9] = Bytes(10);
  script[10] = Bytes(kBlock - 1);
  script.push_back(Bytes(0));
  for (bool allowed : {false, true}) {
    const std::string where = allowed ? "read ahead" : "in turn";
    ScriptedFile file(script, allowed);
    NotingPreparer preparer;
    Lent lent(file);
    Reader reader(lent.Give(), kBlock);
    const char* data = nullptr;
    std::size_t count = 0;
    ASSERT_TRUE(reader.Next(data, count));
    // Let the ring fill before the function is set, as the engine sets it
    // after the first block.
    while (allowed && file.reads < static_cast<int>(1 + BlockReaderBase::kMostAhead)) std::this_thread::yield();
    const int readBefore = file.reads;
    reader.SetPreparer(&preparer);
    for (std::size_t k = 0;; ++k) {
      if (k > 0) {
        ASSERT_TRUE(reader.Next(data, count)) << where;
      }
      if (count == 0) break;
      const Note& note = reader.RoomOfCurrent();
      EXPECT_EQ(note.data, data) << where << ", block " << k;
      EXPECT_EQ(note.count, count) << where << ", block " << k;
      EXPECT_EQ(note.first, static_cast<char>('a' + k % 26)) << where << ", block " << k;
      EXPECT_EQ(note.last, static_cast<char>('a' + k % 26)) << where << ", block " << k;
      EXPECT_EQ(note.ahead, allowed && static_cast<int>(k) >= readBefore) << where << ", block " << k;
    }
    EXPECT_EQ(preparer.prepared, 20) << where;
    EXPECT_EQ(reader.ReadingAhead(), allowed) << where;
  }
}

}  // namespace
