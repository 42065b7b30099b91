// Converting ahead and reading ahead, the ends of the scan's loops, the
// block map and the whole-word name hash: tests of the engine's own hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "converter/core/ConvertEngine.h"
#include "converter/core/NameHash.h"
#include "converter/core/engine.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;

// Every member of ScanState, with pieces of source that open and close it.
// A new state goes here too (see ScanState): the converting-ahead test below
// then opens it at random places of a long source.
struct OpenState {
  const char* member;
  std::size_t size;
  std::vector<std::string> opens;
  std::vector<std::string> closes;
};
const std::vector<OpenState>& States() {
  static const std::vector<OpenState> states = {
      {"preDepth", sizeof(ScanState::preDepth), {"<pre>", "<PRE class=x>\r\n", "<xmp>"},
       {"</pre>", "</pre\t>", "</pre/>", "</xmp>"}},
      // With WHITESPACE and BULLETS: a blank, line breaks, a bullet waiting.
      {"lines", sizeof(ScanState::lines), {"<li>", "<li><p>", "<li>&amp;", "<dd> ", "<br><br><br>", " \r\n\t ", "<hr>"},
       {"word", "<ul><li>", "<pre>x</pre>"}},
      // With NUMBERS: lists open, and their numbers.
      {"lists", sizeof(ScanState::lists), {"<ol>", "<ol start=5><li>", "<ul><li>", "<menu>", "<ol start=\"-2\">"},
       {"</ol>", "</ul>", "</menu>", "<li>"}},
  };
  return states;
}

TEST(ScanState, EveryMemberIsInTheTableOfStates) {
  std::size_t listed = 0;
  for (const OpenState& state : States()) listed += state.size;
  EXPECT_EQ(sizeof(ScanState), listed) << "a member of ScanState is missing from States()";
  EXPECT_TRUE(ScanState{}.AtRest());
}

// A long source is converted in part on the reading thread, from a '<' in
// each block read ahead; the scan takes that part only when it comes to that
// '<' with nothing open. Every state of the scanner, elements, comments and
// tags that are open there, or that run over the end of a block, are all in
// this source, which has every construct open and close at random places.
// The same with the rules of the output's lines, whose state the part
// converted ahead assumes at its start: the scan takes it only in that state.
//
// ConvertInHand converts in.htm with an engine in hand: the output, the
// writes, and the source bytes converted ahead.
std::pair<std::string, std::vector<std::size_t>> ConvertInHand(const Tables& tables, TempDir& dir, const Faults& faults,
                                                               std::size_t& ahead) {
  FaultFileSystem fs(platform::RealFileSystem());
  fs.faults = faults;
  std::shared_ptr<platform::InputFile> src = fs.OpenRead(dir / "in.htm");
  auto dst = fs.Create(dir / "out.txt");
  {
    TConvertEngine engine(tables, src, *dst);
    engine.ReadFirstBlock();
    engine.ConvertMarkup();
    engine.Finish();
    ahead = engine.ConvertedAhead();
  }
  EXPECT_TRUE(src->Close());
  EXPECT_TRUE(dst->Close());
  return std::make_pair(ReadFile(dir / "out.txt"), fs.writes);
}

void ConvertingAheadChangesNothing(Tables& tables_, TempDir& dir_) {
  // Pieces that open an element or a comment come less often than those that
  // close one, so that the scan is often at a place with nothing open.
  std::vector<std::string> opens = {"<script>", "<style>", "<a</a>", "<!--", "<!" + std::string(20, '-')};
  std::vector<std::string> closes = {"</script>", "</script\f>", "</style >", "</a</a</a>", "-->", "<!-- c -->"};
  for (const OpenState& state : States()) {
    opens.insert(opens.end(), state.opens.begin(), state.opens.end());
    closes.insert(closes.end(), state.closes.begin(), state.closes.end());
  }
  const std::string others[] = {
      "<b>", "<br>", "</br>", "<", "<<", "< ", "<1", "&", "&amp;", "&amp", "&t;", "&nul;", "\x1a", "\r\n",
      "\r", "\n", "\t", " ", "words of text ", "<abcdefghijklmnop>", std::string("<").append(40, 'q').append(">"),
      std::string(300, 'y'), ">", "<img alt=\"w &amp; x\">", "<img src=a alt='y z'>"};
  std::string source;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::size_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  while (source.size() < 20 * kBlock) {
    const std::size_t kind = next(16);
    if (kind == 0)
      source += opens[next(opens.size())];
    else if (kind < 5)
      source += closes[next(closes.size())];
    else
      source += others[next(std::size(others))];
  }
  WriteFile(dir_ / "in.htm", source);
  auto convert = [&](const Faults& faults, std::size_t& ahead) { return ConvertInHand(tables_, dir_, faults, ahead); };
  Faults inTurn;
  inTurn.readsInTurn = true;
  std::size_t none = 0;
  const auto expected = convert(inTurn, none);
  EXPECT_EQ(none, 0u);
  // The blocks read after the scan began are converted ahead (the first few
  // may be read before), and most are taken.
  for (std::vector<std::size_t> pattern :
       {std::vector<std::size_t>{kBlock}, {kBlock, 1, 7, 300}, {kBlock, 5000, 17, kBlock / 2}}) {
    Faults faults;
    faults.shortReads = pattern;
    std::size_t ahead = 0;
    EXPECT_EQ(convert(faults, ahead), expected) << "reads of " << pattern.size();
    if (pattern.size() == 1) {
      EXPECT_GT(ahead, 0u);
    }
  }

  // Text that grows too much for the room kept with a block: converting
  // ahead stops where its room is full, and the scan does the rest. Ten
  // blocks, so that some are read after the scan began, however slow it is.
  tables_.Tags.Add({"LONG", std::string(20, 'L')});
  std::string grows;
  while (grows.size() < 10 * kBlock) grows += "<long>x";
  WriteFile(dir_ / "in.htm", grows);
  const auto grown = convert(inTurn, none);
  EXPECT_GT(grown.first.size(), 2 * grows.size());
  Faults faults;
  std::size_t ahead = 0;
  EXPECT_EQ(convert(faults, ahead), grown);
  EXPECT_GT(ahead, 0u);
  EXPECT_LT(ahead, grows.size() / 2);  // a room holds the text of a third of a block
}

TEST_F(SkipPreTest, ConvertingAheadChangesNothing) { ConvertingAheadChangesNothing(tables_, dir_); }

TEST_F(SkipPreTest, ConvertingAheadChangesNothingWithTheLinesRules) {
  for (const char* name : {"WHITESPACE", "BULLETS", "COMMENTS", "QUOTES", "REFERENCES", "NUMERIC", "NUMBERS", "IMAGES"})
    tables_.RuleEntries.Add({name, "\x01"});
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"P", "\r\n"}, {"/P", "\r\n"}, {"UL", "\r\n"}, {"LI", "\r\n  * "}, {"DD", "\r\n    "},
           {"HR", "\r\n----\r\n"}})
    tables_.Tags.Add({name, value});
  ConvertingAheadChangesNothing(tables_, dir_);

  // Every tag that converting ahead may begin at follows a letter, but the
  // scan comes to it with a bullet and a '&' waiting for the item's words,
  // not in the state after a word: it takes nothing of what was converted.
  std::string waiting;
  while (waiting.size() < 10 * kBlock) waiting += "<li>&amp<b> ";
  WriteFile(dir_ / "in.htm", waiting);
  Faults inTurn;
  inTurn.readsInTurn = true;
  std::size_t ahead = 0;
  const auto expected = ConvertInHand(tables_, dir_, inTurn, ahead);
  EXPECT_EQ(expected.first.substr(0, 20), "  * &{b}\r\n  * &{b}\r\n");
  EXPECT_EQ(ConvertInHand(tables_, dir_, Faults{}, ahead), expected);
  EXPECT_EQ(ahead, 0u);
}

// With NUMBERS, a part converted ahead inside lists it cannot see is taken
// when they are unordered, also when it opens and numbers lists of its own,
// and not when one of them is ordered (its items' numbers depend on it).
// Lists that open and close at random, closing tags without a list of their
// kind among them: either way the text is the one read in turn.
TEST_F(SkipPreTest, APartInsideUnorderedListsIsTaken) {
  for (const char* name : {"WHITESPACE", "BULLETS", "NUMBERS"}) tables_.RuleEntries.Add({name, "\x01"});
  tables_.Tags.Add({"LI", "\r\n  * "});
  tables_.Tags.Add({"UL", "\r\n"});
  auto convert = [&](const std::string& source, std::size_t& ahead) {
    WriteFile(dir_ / "in.htm", source);
    Faults inTurn;
    inTurn.readsInTurn = true;
    const std::string expected = ConvertInHand(tables_, dir_, inTurn, ahead).first;
    const std::string text = ConvertInHand(tables_, dir_, Faults{}, ahead).first;
    // Where the two first differ (a diff of texts this long takes too much).
    const auto differ = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    EXPECT_TRUE(text == expected) << "differs at " << (differ.first - text.begin()) << ": "
                                  << std::string(differ.first, std::min(differ.first + 40, text.end()));
  };
  auto repeated = [](std::string source, const std::string& piece) {
    while (source.size() < 10 * kBlock) source += piece;
    return source;
  };
  std::size_t ahead = 0;
  convert(repeated("<ul><menu>", "<li>word<b>x</b> <ol start=3><li>a<li>b</ol> text "), ahead);
  EXPECT_GT(ahead, 0u);
  convert(repeated("<ul><ol>", "<li>word<b>x</b> text "), ahead);
  EXPECT_EQ(ahead, 0u);

  // The part closes the lists it did not see and opens its own, in which
  // the block ends; the scan goes on in them (a closing tag with no list of
  // its kind open, the next number). Each block holds this once.
  std::string block = "</ul><li>b<b>x</b> </ol><ul><ul>";
  while (block.size() < kBlock * 3 / 4) block += "<li>w<b>x</b> ";
  block += "</ul></ul><ol start=7>";
  while (block.size() < kBlock - 20) block += "<li>a<b>x</b> ";
  block.resize(kBlock, ' ');
  std::string blocks;
  for (int i = 0; i < 10; ++i) blocks += block;
  convert(blocks, ahead);
  EXPECT_GT(ahead, 0u);
  // A closing tag of the part reaches past its own list into them, which
  // closes that list too: not taken.
  convert(repeated("", "<ul><ul><li>w<b>x</b> </ul></ul><ol><li>a<b>x</b> </ul><li>b<b>x</b> </ol>"), ahead);
  convert(repeated("", "<ul><li>w<b>x</b> <ol><li>a</ul><li>b</ol>"), ahead);

  // Lists of each kind that open and close at random.
  const std::vector<std::string> pieces = {"<ul>", "<ul>", "</ul>", "</ul>", "<menu>", "</menu>", "<ol>",
                                           "<ol start=4 type=a>", "</ol>", "</ol>", "</ol>", "<li>",
                                           "word<b>x</b> ", "<li>a<b>x</b> ", " text "};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    std::string mixed;
    while (mixed.size() < 10 * kBlock) mixed += pieces[random() % pieces.size()];
    convert(mixed, ahead);
  }
}

// The map of a block marks each '<', '&' and 26 (stops) and each '>'
// (closes), one bit a byte, and nothing past the block: the bytes after it
// in the buffer, whatever they are, must not show. It is held to the bits
// worked out one byte at a time, for lengths around the words of 64 bytes
// and the loads of 16.
TEST(BlockMap, MarksEachStopAndCloseOfTheBlockAlone) {
  const std::size_t words = BlockMap::kWords;
  std::mt19937 random(7);
  std::vector<char> block(kBlock + BlockReaderBase::kSlack);
  auto map = std::make_unique<BlockMap>();
  for (std::size_t count : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{31}, std::size_t{33},
                            std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{127}, std::size_t{1000},
                            kBlock - 1, kBlock}) {
    // Mostly the four marked bytes and their neighbours (';', '=', '?',
    // 25, 27, and the same with the top bit set), and the slack all marked.
    const char pool[] = {'<', '&', 26, '>', ';', '=', '?', '%', '\'', 25, 27, 'a',
                         '\xBC', '\xA6', '\x9A', '\xBE'};
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = i < count ? pool[random() % sizeof pool] : "<&>\x1a"[i % 4];
    std::vector<std::uint64_t> stops(words, 0), closes(words, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const char c = block[i];
      if (c == '<' || c == '&' || c == 26) stops[i / 64] |= std::uint64_t{1} << (i % 64);
      if (c == '>') closes[i / 64] |= std::uint64_t{1} << (i % 64);
    }
    std::memset(map.get(), 0xFF, sizeof *map);
    map->Mark(block.data(), count);
    const std::size_t used = (count + 63) / 64 + 1;  // the words made, and the one of nothing after
    for (std::size_t k = 0; k < used; ++k) {
      EXPECT_EQ(map->stops[k], stops[k]) << "stops, word " << k << " of " << count << " bytes";
      EXPECT_EQ(map->closes[k], closes[k]) << "closes, word " << k << " of " << count << " bytes";
    }
    // The next marked byte, from every place, is the one a byte-by-byte look finds.
    for (int from = 0; from <= static_cast<int>(count); from += from < 200 ? 1 : 97) {
      int want = from;
      while (want < static_cast<int>(count) && !(stops[want / 64] >> (want % 64) & 1)) ++want;
      EXPECT_EQ(NextMarked(map->stops, from, static_cast<int>(count)), want) << from << " of " << count;
    }
  }
}

// The end of the input ends the scan wherever it comes, after a run of text
// or inside a tag, a comment or a name (what was collected is dropped): the
// loops return, and the conversion ends as it does after any text.
TEST_F(EngineTest, TheEndOfTheInputEndsTheScanWhereverItComes) {
  struct EndCase {
    std::string source;
    TConvertMode mode;
    std::string text;
  };
  const EndCase cases[] = {
      {"", cmMarkup, ""},
      {"a <b> c", cmMarkup, "a {b} c"},
      {"a <b>", cmMarkup, "a {b}"},
      {std::string(kBlock, 'x'), cmMarkup, std::string(kBlock, 'x')},
      {"a <b", cmMarkup, "a "},
      {"a <!-- c", cmMarkup, "a "},
      {"a &amp", cmMarkup, "a "},
      {"a <", cmMarkup, "a "},
      {"a <<", cmMarkup, "a <"},
      {"", cmPlain, ""},
      {"a <b", cmPlain, "a <b"},
      {std::string(kBlock + 1, 'x'), cmPlain, std::string(kBlock + 1, 'x')},
  };
  for (const EndCase& c : cases) {
    WriteFile(dir_ / "in.htm", c.source);
    platform::FileSystem& fs = platform::RealFileSystem();
    std::shared_ptr<platform::InputFile> src = fs.OpenRead(dir_ / "in.htm");
    auto dst = fs.Create(dir_ / "out.txt");
    ASSERT_TRUE(src && dst);
    {
      TConvertEngine engine(tables_, src, *dst);
      engine.ReadFirstBlock();
      if (c.mode == cmMarkup)
        engine.ConvertMarkup();
      else
        engine.ConvertPlain();
      engine.Finish();
    }
    EXPECT_TRUE(src->Close());
    EXPECT_TRUE(dst->Close());
    EXPECT_EQ(ReadFile(dir_ / "out.txt"), Out(c.text)) << c.source.substr(0, 16);
  }
}

// A source of several blocks has its next block read on a second thread
// while the current one is scanned: what comes out, and which failure wins,
// are those of the reads made in turn.
TEST_F(EngineTest, ReadingAheadChangesNothing) {
  std::string source;
  while (source.size() < 5 * kBlock)
    for (const ScanCase& c : MarkupCases()) source += c.source + "\r\n";
  struct Row {
    const char* name;
    Faults faults;
  };
  const Row rows[] = {
      {"no failure", {}},
      {"the third read fails", With([](Faults& f) { f.failReadNumber = 3; })},
      {"the last read fails", With([](Faults& f) { f.failReadNumber = 6; })},
      {"the first write fails", With([](Faults& f) { f.failWriteNumber = 1; })},
      {"a later write fails", With([](Faults& f) { f.failWriteNumber = 3; })},
      {"a write and a read fail", With([](Faults& f) { f.failWriteNumber = 2; f.failReadNumber = 4; })},
      {"the source's close fails", With([](Faults& f) { f.failInputClose = true; })},
  };
  for (const Row& row : rows) {
    FaultFileSystem inTurn(platform::RealFileSystem());
    inTurn.faults = row.faults;
    inTurn.faults.readsInTurn = true;
    const std::string expected = Convert(source, cmMarkup, inTurn);
    FaultFileSystem ahead(platform::RealFileSystem());
    ahead.faults = row.faults;
    EXPECT_EQ(Convert(source, cmMarkup, ahead), expected) << row.name;
    EXPECT_EQ(ahead.writes, inTurn.writes) << row.name;
    // Reading ahead reads at most the one block that a failed write made useless.
    EXPECT_GE(ahead.reads, inTurn.reads) << row.name;
    EXPECT_LE(ahead.reads, inTurn.reads + 1) << row.name;
    // After a failed write the reading thread may be inside a read: the
    // source is then closed when that read returns, not by the call.
    if (row.faults.failWriteNumber == 0)
      EXPECT_EQ(ahead.inputCloses, 1) << row.name;
    else
      EXPECT_LE(ahead.inputCloses, 1) << row.name;
    EXPECT_EQ(ahead.outputCloses, 1) << row.name;
  }
}

// A source whose reads from the third on wait until the test lets them go,
// as on a stalled network share or a failing disk.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;   // reads waiting for the gate
  bool gone = false; // the source has been destroyed
  template <class F>
  bool WaitFor(F f) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), f);
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class StalledFile final : public platform::InputFile {
 public:
  explicit StalledFile(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  ~StalledFile() override {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->gone = true;
    gate_->changed.notify_all();
  }
  bool Read(char* buf, std::size_t size, std::size_t& count) override {
    if (++reads_ >= 3) {
      std::unique_lock<std::mutex> lock(gate_->mutex);
      ++gate_->waiting;
      gate_->changed.notify_all();
      gate_->changed.wait(lock, [this] { return gate_->open; });
      --gate_->waiting;
    }
    std::memset(buf, 'x', size);
    count = size;
    return true;
  }
  std::uint64_t SizeHint() override { return 100 * static_cast<std::uint64_t>(BufferSize); }
  bool MayReadAhead() override { return true; }
  bool Close() override { return true; }

 private:
  std::shared_ptr<Gate> gate_;
  int reads_ = 0;
};

// A destination whose first write fails once the source's reading thread
// waits inside a read.
class FailingOutput final : public platform::OutputFile {
 public:
  FailingOutput(std::unique_ptr<platform::OutputFile> base, Gate& gate) : base_(std::move(base)), gate_(gate) {}
  bool Write(const char*, std::size_t, std::size_t& count) override {
    count = 0;
    EXPECT_TRUE(gate_.WaitFor([this] { return gate_.waiting > 0; }));
    return false;
  }
  bool Close() override { return base_->Close(); }
  platform::FileId Id() const override { return base_->Id(); }

 private:
  std::unique_ptr<platform::OutputFile> base_;
  Gate& gate_;
};

class StalledFileSystem final : public platform::FileSystem {
 public:
  explicit StalledFileSystem(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  std::unique_ptr<platform::InputFile> OpenRead(const std::string&) override {
    return std::make_unique<StalledFile>(gate_);
  }
  std::unique_ptr<platform::OutputFile> Create(const std::string& path) override {
    return std::make_unique<FailingOutput>(real_.Create(path), *gate_);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool SameFile(const std::string& a, const std::string& b) override { return real_.SameFile(a, b); }
  bool DeleteCreated(const std::string& path, const platform::FileId& id) override {
    return real_.DeleteCreated(path, id);
  }

 private:
  std::shared_ptr<Gate> gate_;
  platform::FileSystem& real_ = platform::RealFileSystem();
};

// A failure is reported, and the destination removed, at once, whatever
// the reading thread is doing: here it waits inside a read that returns
// only when the test lets it. Once it returns, the thread ends and closes
// the source.
TEST_F(EngineTest, AFailureDoesNotWaitForAReadUnderWay) {
  auto gate = std::make_shared<Gate>();
  StalledFileSystem fs(gate);
  const std::string dest = dir_ / "out.txt";
  auto run = std::async(std::launch::async, [&] {
    try {
      ConvertFile("stalled.htm", dest, cmMarkup, tables_, fs);
      return std::string("converted");
    } catch (const ENotValid& e) {
      return std::string(e.what());
    }
  });
  if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    gate->Open();  // lets the test end
    FAIL() << "the failure waited for the read under way";
  }
  EXPECT_EQ(run.get(), "Can't write destination file!");
  EXPECT_FALSE(std::filesystem::exists(dest));
  {
    std::lock_guard<std::mutex> lock(gate->mutex);
    EXPECT_EQ(gate->waiting, 1);  // still inside its read
    EXPECT_FALSE(gate->gone);
  }
  gate->Open();
  EXPECT_TRUE(gate->WaitFor([&] { return gate->gone; }));
}

// The engine hashes a name a whole word at a time from a buffer with room
// after it; the tables hash whole names. Both must agree for every length
// (the words of eight bytes and the rest), every byte value and whatever lies
// after the name, or lookups miss silently.
TEST(NameHash, HashingWholeWordsGivesTheHashOfTheName) {
  std::string name;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (char after : {'\0', '\xFF', 'x'}) {
      std::string padded = name + std::string(8, after);
      EXPECT_EQ(HashNamePadded(padded.data(), name.size()), HashName(name)) << "length " << length;
      if (length <= 16) {
        const std::string wide = name + std::string(16, after);
        std::uint64_t words[2];
        std::memcpy(words, wide.data(), 16);
        EXPECT_EQ(HashNameWords(words[0], words[1], length), HashName(name)) << "length " << length;
      }
    }
    // 255, 249, 243, a zero byte, then on down: the sign bit and NUL both appear.
    name += static_cast<char>(length == 3 ? 0 : 255 - 6 * length);
  }
  // Names that differ only in their length (trailing zero bytes) or in one
  // byte of a later word hash apart.
  EXPECT_NE(HashName(std::string(8, '\0')), HashName(std::string(7, '\0')));
  EXPECT_NE(HashName("ABCDEFGHI"), HashName("ABCDEFGHJ"));
}

}  // namespace
