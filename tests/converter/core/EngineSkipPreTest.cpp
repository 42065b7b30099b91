// The optional sections beyond their examples in cases/markup.txt: without
// them nothing changes; what [SKIP] drops costs nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/engine.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;

// Without the sections the same sources convert as any tag does.
TEST_F(SkipPreTest, EmptySectionsChangeNothing) {
  tables_.SkipTags = INIArray();
  tables_.PreTags = INIArray();
  EXPECT_EQ(Convert("<script>a\r\nb</script>"), Out("{script}a  b{/script}"));
  EXPECT_EQ(Convert("<pre>\na\tb</pre>"), Out("{pre} a b{/pre}"));
}

// A skipped element keeps nothing of what it drops: its content costs no
// memory and no output, however long.
TEST_F(SkipPreTest, SkippedContentCostsNothingHoweverLong) {
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "</scrip<</SCRIPTS>< / ";
  FaultFileSystem fs(platform::RealFileSystem());
  EXPECT_EQ(Convert("<script>" + content + "</script>z", cmMarkup, fs), Out("{script}{/script}z"));
  EXPECT_EQ(fs.writes, (std::vector<std::size_t>{18, 2}));
}

}  // namespace
