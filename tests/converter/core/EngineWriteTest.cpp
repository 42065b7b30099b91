// How the output is written: pieces of FlushLimit bytes, the rest, CR LF.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "converter/core/engine.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;

using EngineWriteTest = EngineTest;

// Output goes out in pieces of exactly FlushLimit bytes, then the last piece,
// then CR LF as a write of its own.
TEST_F(EngineWriteTest, OutputGoesOutInPiecesOfTheFlushLimitThenCrLfAlone) {
  const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
      {0, {}},
      {1, {1, 2}},
      {FlushLimit, {FlushLimit, 2}},
      {FlushLimit + 1, {FlushLimit, 1, 2}},
      {2 * FlushLimit + 7252, {FlushLimit, FlushLimit, 7252, 2}},
  };
  for (const auto& [size, writes] : cases) {
    for (TConvertMode mode : {cmMarkup, cmPlain}) {
      FaultFileSystem fs(platform::RealFileSystem());
      std::string out = Convert(std::string(size, 'x'), mode, fs);
      EXPECT_EQ(fs.writes, writes) << size;
      EXPECT_EQ(out, size == 0 ? "" : std::string(size, 'x') + "\r\n") << size;
    }
  }
}

// A write pattern that must survive a tag's replacement straddling the flush point.
TEST_F(EngineWriteTest, ReplacementAcrossTheFlushPointIsWrittenWhole) {
  tables_.Tags.Add({"LONG", std::string(100, 'r')});
  std::string source = std::string(FlushLimit - 44, 'x') + "<long>" + std::string(10, 'y');
  FaultFileSystem fs(platform::RealFileSystem());
  std::string out = Convert(source, cmMarkup, fs);
  EXPECT_EQ(out, std::string(FlushLimit - 44, 'x') + std::string(100, 'r') + std::string(10, 'y') + "\r\n");
  EXPECT_EQ(fs.writes, (std::vector<std::size_t>{FlushLimit, 66, 2}));
}

// The same for tags with sixteen bytes and more after the '<' (a tag the
// scan reads in one look), with replacements of up to and over sixteen bytes, at every place around
// the flush point, and after short runs and tags only, so that the output
// reaches the flush point through the scan's quickest steps.
TEST_F(EngineWriteTest, ReplacementsOfEveryLengthAroundTheFlushPointAreWrittenWhole) {
  const std::string tail(40, 'y');
  for (std::size_t size : {3, 16, 17, 100}) {
    const std::string value(size, 'r');
    tables_.Tags.Add({"T" + std::to_string(size), value});
    const std::string tag = "<t" + std::to_string(size) + ">";
    for (std::size_t before = FlushLimit - 20; before <= FlushLimit + 2; ++before) {
      std::string source;
      source.reserve(4 * before + 64);
      for (std::size_t i = 0; i < before; ++i) source += "a<i>";
      FaultFileSystem fs(platform::RealFileSystem());
      const std::string out = Convert(source + tag + tail, cmMarkup, fs);
      const std::size_t total = before + size + tail.size();
      ASSERT_EQ(out, std::string(before, 'a') + value + tail + "\r\n") << size << " at " << before;
      const std::vector<std::size_t> writes = total <= FlushLimit ? std::vector<std::size_t>{total, 2}
                                                                  : std::vector<std::size_t>{FlushLimit, total - FlushLimit, 2};
      ASSERT_EQ(fs.writes, writes) << size << " at " << before;
    }
  }
}

}  // namespace
