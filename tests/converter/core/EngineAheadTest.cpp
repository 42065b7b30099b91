// Converting ahead, the ends of the scan's loops, the block map and the
// whole-word name hash: tests of the engine's own hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "converter/core/NameHash.h"
#include "converter/core/engine.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;

// A long source is converted in part on the reading thread, from a '<' in
// each block read ahead; the scan takes that part only when it comes to that
// '<' with nothing open. Elements, comments and tags that are open there, or
// that run over the end of a block, are all in this source, which has every
// construct open and close at random places.
TEST_F(SkipPreTest, ConvertingAheadChangesNothing) {
  // Pieces that open an element or a comment come less often than those that
  // close one, so that the scan is often at a place with nothing open.
  const std::string opens[] = {"<pre>", "<PRE class=x>\r\n", "<xmp>", "<script>", "<style>", "<a</a>", "<!--",
                               "<!" + std::string(20, '-')};
  const std::string closes[] = {"</pre>", "</pre\t>", "</pre/>", "</xmp>", "</script>", "</script\f>",
                                "</style >", "</a</a</a>", "-->", "<!-- c -->"};
  const std::string others[] = {
      "<b>", "<br>", "</br>", "<", "<<", "< ", "<1", "&", "&amp;", "&amp", "&t;", "&nul;", "\x1a", "\r\n",
      "\r", "\n", "\t", " ", "words of text ", "<abcdefghijklmnop>", "<" + std::string(40, 'q') + ">",
      std::string(300, 'y'), ">"};
  std::string source;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::size_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  while (source.size() < 20 * kBlock) {
    const std::size_t kind = next(16);
    if (kind == 0)
      source += opens[next(std::size(opens))];
    else if (kind < 5)
      source += closes[next(std::size(closes))];
    else
      source += others[next(std::size(others))];
  }
  WriteFile(dir_ / "in.htm", source);
  auto convert = [&](const Faults& faults, int from64, std::size_t& ahead) {
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = faults;
    auto src = fs.OpenRead(dir_ / "in.htm");
    auto dst = fs.Create(dir_ / "out.txt");
    {
      TConvertEngine engine(tables_, *src, *dst);
      if (from64 >= 0) engine.FixAheadStart(from64);
      engine.ReadFirstBlock();
      try {
        engine.ConvertMarkup();
      } catch (const ENotValid& e) {
        EXPECT_STREQ(e.what(), "EOF");
      }
      engine.Finish();
      ahead = engine.ConvertedAhead();
    }
    EXPECT_TRUE(src->Close());
    EXPECT_TRUE(dst->Close());
    return std::make_pair(ReadFile(dir_ / "out.txt"), fs.writes);
  };
  Faults inTurn;
  inTurn.readsInTurn = true;
  std::size_t none = 0;
  const auto expected = convert(inTurn, -1, none);
  EXPECT_EQ(none, 0u);
  // From the first '<' of a block on, from later ones, and as the threads'
  // pace has it: the blocks read after the scan began are converted ahead
  // (the first few may be read before), and most are taken.
  for (int from64 : {0, 21, 42, 63, -1}) {
    for (std::vector<std::size_t> pattern :
         {std::vector<std::size_t>{kBlock}, {kBlock, 1, 7, 300}, {kBlock, 5000, 17, kBlock / 2}}) {
      Faults faults;
      faults.shortReads = pattern;
      std::size_t ahead = 0;
      EXPECT_EQ(convert(faults, from64, ahead), expected) << "from " << from64 << ", reads of " << pattern.size();
#ifdef ORV_SCAN_SSE2
      if (pattern.size() == 1 && from64 >= 0) {
        EXPECT_GT(ahead, 0u) << "from " << from64;
      }
#else
      EXPECT_EQ(ahead, 0u);  // the byte-at-a-time scan does it all
#endif
    }
  }

  // Text that grows too much for the room kept with a block: converting
  // ahead stops where its room is full, and the scan does the rest. Ten
  // blocks, so that some are read after the scan began, however slow it is.
  tables_.Tags.Add({"LONG", std::string(20, 'L')});
  std::string grows;
  while (grows.size() < 10 * kBlock) grows += "<long>x";
  WriteFile(dir_ / "in.htm", grows);
  const auto grown = convert(inTurn, -1, none);
  EXPECT_GT(grown.first.size(), 2 * grows.size());
  Faults faults;
  std::size_t ahead = 0;
  EXPECT_EQ(convert(faults, 0, ahead), grown);
#ifdef ORV_SCAN_SSE2
  EXPECT_GT(ahead, 0u);
  EXPECT_LT(ahead, grows.size() / 2);  // a room holds the text of a third of a block
#endif
}

#ifdef ORV_SCAN_SSE2
// The map of a block marks each '<', '&' and 26 (stops) and each '>'
// (closes), one bit a byte, and nothing past the block: the bytes after it
// in the buffer, whatever they are, must not show. Both ways of making it
// (the widest the processor has, and sixteen bytes at a time) are held to
// the bits worked out one byte at a time, for lengths around the words of
// 64 bytes and the loads of 16 and 32.
TEST(BlockMap, MarksEachStopAndCloseOfTheBlockAlone) {
  const std::size_t words = TConvertEngine::MapWords();
  std::mt19937 random(7);
  std::vector<char> block(kBlock + BlockReader::kSlack);
  for (std::size_t count : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{31}, std::size_t{33},
                            std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{127}, std::size_t{1000},
                            kBlock - 1, kBlock}) {
    // Mostly the four marked bytes and their neighbours (';', '=', '?',
    // 25, 27, and the same with the top bit set), and the slack all marked.
    const char pool[] = {'<', '&', 26, '>', ';', '=', '?', '%', '\'', 25, 27, 'a',
                         '\xBC', '\xA6', '\x9A', '\xBE'};
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = i < count ? pool[random() % sizeof pool] : "<&>\x1a"[i % 4];
    std::vector<std::uint64_t> expected(2 * words, 0);
    for (std::size_t i = 0; i < count; ++i) {
      const char c = block[i];
      if (c == '<' || c == '&' || c == 26) expected[i / 64] |= std::uint64_t{1} << (i % 64);
      if (c == '>') expected[words + i / 64] |= std::uint64_t{1} << (i % 64);
    }
    const std::size_t used = (count + 63) / 64 + 1;  // the words made, and the one of nothing after
    for (bool widest : {true, false}) {
      std::vector<std::uint64_t> map(TConvertEngine::MapBytes() / sizeof(std::uint64_t), ~std::uint64_t{0});
      if (widest)
        TConvertEngine::MarkBlockWidest(block.data(), count, map.data());
      else
        TConvertEngine::MarkBlockSixteen(block.data(), count, map.data());
      for (std::size_t k = 0; k < used; ++k) {
        EXPECT_EQ(map[k], expected[k]) << "stops, word " << k << " of " << count << " bytes, widest " << widest;
        EXPECT_EQ(map[words + k], expected[words + k])
            << "closes, word " << k << " of " << count << " bytes, widest " << widest;
      }
    }
  }
}
#endif

// Nearly every file ends after a run of text: the loops then return, since
// the first exception of a process costs a start more than the whole scan of
// a small page. Inside a tag, a comment or a name the end is still raised.
TEST_F(EngineTest, TheEndAfterTextReturnsAndInsideATagRaises) {
  struct EndCase {
    std::string source;
    TConvertMode mode;
    bool raised;
    std::string text;
  };
  const EndCase cases[] = {
      {"", cmMarkup, false, ""},
      {"a <b> c", cmMarkup, false, "a {b} c"},
      {"a <b>", cmMarkup, false, "a {b}"},
      {std::string(kBlock, 'x'), cmMarkup, false, std::string(kBlock, 'x')},
      {"a <b", cmMarkup, true, "a "},
      {"a <!-- c", cmMarkup, true, "a "},
      {"a &amp", cmMarkup, true, "a "},
      {"", cmPlain, false, ""},
      {"a <b", cmPlain, false, "a <b"},
      {std::string(kBlock + 1, 'x'), cmPlain, false, std::string(kBlock + 1, 'x')},
  };
  for (const EndCase& c : cases) {
    WriteFile(dir_ / "in.htm", c.source);
    platform::FileSystem& fs = platform::RealFileSystem();
    auto src = fs.OpenRead(dir_ / "in.htm");
    auto dst = fs.Create(dir_ / "out.txt");
    ASSERT_TRUE(src && dst);
    bool raised = false;
    {
      TConvertEngine engine(tables_, *src, *dst);
      engine.ReadFirstBlock();
      try {
        if (c.mode == cmMarkup)
          engine.ConvertMarkup();
        else
          engine.ConvertPlain();
      } catch (const ENotValid& e) {
        EXPECT_STREQ(e.what(), "EOF");
        raised = true;
      }
      engine.Finish();
    }
    EXPECT_TRUE(src->Close());
    EXPECT_TRUE(dst->Close());
    EXPECT_EQ(raised, c.raised) << c.source.substr(0, 16);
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
    EXPECT_EQ(ahead.inputCloses, 1) << row.name;
    EXPECT_EQ(ahead.outputCloses, 1) << row.name;
  }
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
