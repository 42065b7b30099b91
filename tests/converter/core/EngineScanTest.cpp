// The markup scan by example (cases/markup.txt), the lookups, the default
// configuration, the choice of the scan by the source's name, the plain copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "converter/core/engine.h"
#include "converter/reference/ReferenceScan.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;
using testing_support::MarkupExample;

using EngineScanTest = EngineTest;

TEST(MarkupExamplesFile, IsReadWhole) {
  EXPECT_EQ(MarkupExampleFile().error, "");
  EXPECT_FALSE(MarkupExampleFile().examples.empty());
}

// The notation gives exactly the bytes it says, and a file that leaves it is
// refused at the line where it does, so that no example changes unseen.
TEST(MarkupExamplesFile, NotationGivesTheBytesItSays) {
  TempDir dir;
  WriteFile(dir / "ok.txt",
            "# a comment\n\ntables t\nexample\na\\r\\n\\t\\f\\0\\\\\\x1A\\xe9 \\x20\n"
            "\\{3 z}\\{block-2 \\n}\\{block y}\\{block+1 \\x7D}\n.\n\\x2E\nend\n\nexample\n.\nend\n");
  const testing_support::MarkupExampleFile ok = testing_support::ReadMarkupExamples(dir / "ok.txt", 10);
  ASSERT_EQ(ok.error, "");
  ASSERT_EQ(ok.examples.size(), 2u);
  EXPECT_EQ(ok.examples[0].line, 4);
  EXPECT_EQ(ok.examples[0].tables, "t");
  EXPECT_EQ(ok.examples[0].source, std::string("a\r\n\t\f\0\\\x1a\xe9  zzz", 14) + std::string(8, '\n') +
                                       std::string(10, 'y') + std::string(11, '}'));
  EXPECT_EQ(ok.examples[0].text, ".");
  EXPECT_EQ(ok.examples[1].source, "");
  EXPECT_EQ(ok.examples[1].text, "");
  const std::pair<const char*, const char*> faults[] = {
      {"example\n.\nend\n", ":1: "},                       // no tables named
      {"tables t\nexample\nab \n.\nend\n", ":3: "},         // a blank at the end of a line
      {"tables t\nexample\n\\q\n.\nend\n", ":3: "},        // no such escape
      {"tables t\nexample\n\\x4\n.\nend\n", ":3: "},       // one hexadecimal digit
      {"tables t\nexample\n\\{3 ab}\n.\nend\n", ":3: "},   // two bytes to repeat
      {"tables t\nexample\n\\{block-11 a}\n.\nend\n", ":3: "},  // fewer than none
      {"tables t\nexample\na\tb\n.\nend\n", ":3: "},         // a tab as itself
      {"tables t\nexample\na\r\n.\nend\n", ":3: "},          // a CR as itself
      {"tables t\nexample\n\n.\nend\n", ":3: "},             // a blank line inside
      {"tables t\nexample\na\n.\nb\n", ":5: "},              // no end
      {"tables t\nwords\n", ":2: "},                          // neither comment nor example
  };
  for (const auto& [text, where] : faults) {
    WriteFile(dir / "bad.txt", text);
    const std::string error = testing_support::ReadMarkupExamples(dir / "bad.txt", 10).error;
    EXPECT_NE(error.find(where), std::string::npos) << text << " gave: " << error;
  }
}

// One example of cases/markup.txt, with the tables it names.
class MarkupExamples : public EngineTest, public ::testing::WithParamInterface<MarkupExample> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (GetParam().tables == "skip-pre")
      AddSkipPreTables(tables_);
    else if (GetParam().tables != "markup")
      ADD_FAILURE() << "markup.txt line " << GetParam().line << ": no tables named " << GetParam().tables;
  }
};

TEST_P(MarkupExamples, ConvertAsWritten) {
  EXPECT_EQ(Convert(GetParam().source), Out(GetParam().text)) << "markup.txt line " << GetParam().line;
}

// The result does not depend on where block boundaries fall. Short reads cut
// every name and every run of text; reads of sixteen bytes and more let the
// block paths run up to a cut in every place.
TEST_P(MarkupExamples, ConvertTheSameWhereverTheReadsEnd) {
  for (std::vector<std::size_t> pattern :
       {std::vector<std::size_t>{kBlock}, {1}, {2}, {3}, {1, 7}, {5, 1, kBlock}, {16}, {17}, {16, 1, 23},
        {31, 33, 18}}) {
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults.shortReads = pattern;
    EXPECT_EQ(Convert(GetParam().source, cmMarkup, fs), Out(GetParam().text))
        << "markup.txt line " << GetParam().line << " / reads of " << pattern[0];
  }
}

// The reference scan, the plain statement of the rules, gives each example's
// text too.
TEST_P(MarkupExamples, AreWhatTheReferenceScanGives) {
  EXPECT_EQ(reference::ReferenceMarkup(GetParam().source, tables_), Out(GetParam().text))
      << "markup.txt line " << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(MarkupTxt, MarkupExamples, ::testing::ValuesIn(MarkupExampleFile().examples),
                         [](const auto& info) { return "Line" + std::to_string(info.param.line); });

TEST_F(EngineScanTest, LookupsUpperCaseTheKeyAndTheFirstEntryWins) {
  EXPECT_EQ(FindTag(tables_, "br"), "\r\n");
  EXPECT_EQ(FindTag(tables_, "b"), "{b}");
  EXPECT_EQ(FindTag(tables_, ""), "{empty}");
  EXPECT_EQ(FindTag(tables_, "nope"), "");
  EXPECT_EQ(FindSymbol(tables_, "\xE0"), "{cyr a}");
  EXPECT_EQ(FindSymbol(tables_, ""), "");
  EXPECT_EQ(FindTag(Tables(), ""), "");
}

// Entities are looked up in the lines the loader set aside, however long
// their names, and a page without one looks at none; many names read them all.
TEST_F(EngineScanTest, EntitiesOfALoadedConfigurationResolveReadingNoMoreOfItThanNeeded) {
  const std::string longName(40, 'e');
  std::string ini = "[TAGS]\r\nP = 13, 10\r\n[SYMBOLS]\r\namp = 38\r\n" + longName + " = 65\r\n";
  std::string many, expected;
  // More names than are looked up one by one: the last ones read all the lines.
  for (char c = 'a'; c <= 'z'; ++c) {
    ini += std::string(1, c) + "x = " + std::to_string(c - 'a' + 66) + "\r\n";
    many += std::string("&") + c + "X;";
    expected += static_cast<char>(c - 'a' + 66);
  }
  WriteFile(dir_ / "Orvello.INI", ini);
  tables_ = Tables();
  LoadINIFile(dir_ / "Orvello.INI", tables_, platform::RealFileSystem());
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(Convert("<p>a<p>b", cmMarkup), "\r\na\r\nb\r\n");
  EXPECT_EQ(Convert("x&" + longName + ";&AMP;&" + longName + "e;&amp;y"), "xA&&y\r\n");
  EXPECT_TRUE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(Convert(many + "&" + longName + ";"), expected + "A\r\n");
  EXPECT_FALSE(tables_.Symbols.HasUnreadLines());
}

// The default configuration drops scripts and styles and keeps the lines of
// preformatted text.
TEST_F(EngineScanTest, DefaultConfigurationGivesTextWorthReading) {
  tables_ = Tables();
  LoadINIFile(ORV_DEFAULT_INI, tables_, platform::RealFileSystem());
  EXPECT_EQ(Convert("<html><head><title>T</title><style>p { color: red }</style>"
                    "<script>if (a < b) x = \"</scripts>\";</SCRIPT></head>"
                    "<body><p>Hello &amp; bye</p><pre>\nline 1\r\n\tline 2\n</pre>after\nall"
                    "<textarea>\r\na\nb</textarea></body>"),
            "T\r\n\r\nHello & bye\r\n\r\nline 1\r\n\tline 2\r\n\r\nafter alla\r\nb\r\n");
}

// The default configuration numbers ordered lists and writes images' words.
TEST_F(EngineScanTest, DefaultConfigurationNumbersListsAndWritesImagesWords) {
  tables_ = Tables();
  LoadINIFile(ORV_DEFAULT_INI, tables_, platform::RealFileSystem());
  EXPECT_EQ(Convert("<ol start=\"3\"><li>Create an account.</li><li><p>Fork</p><ul><li>it</ul></ol>"
                    "<p><img src=\"tip.png\" alt=\"[Tip]\"> Note <img src=x alt=''>"
                    "<a href=up.html><img src=up.png alt=Up></a>|<img alt=\"R&amp;D\"></p>"),
            "  3. Create an account.\r\n  4. Fork\r\n\r\n  \xE2\x80\xA2 it\r\n\r\n[Tip] Note Up|R&D\r\n");
}

// The plain conversion keeps the markup: tabs become blanks, LF and 26 become
// CR, every other byte stays.
TEST_F(EngineScanTest, PlainConversionChangesOnlyTabsLineFeedsAndEndOfFileBytes) {
  const ScanCase cases[] = {
      {"", ""},
      {"a\r\nb", "a\r\rb"},
      {"a\nb", "a\rb"},
      {"\x1a", "\r"},
      {"a\tb", "a b"},
      {"<br>&amp; x<y", "<br>&amp; x<y"},
      {std::string("\0\xFF", 2), std::string("\0\xFF", 2)},
  };
  for (std::vector<std::size_t> pattern : {std::vector<std::size_t>{kBlock}, {1}, {17}}) {
    for (const ScanCase& c : cases) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      EXPECT_EQ(Convert(c.source, cmPlain, fs), Out(c.text)) << c.source;
    }
  }
}

TEST_F(EngineScanTest, ByExtensionChoosesTheScanByTheSourceName) {
  std::filesystem::create_directory(dir_ / "dir.htm");
  const std::pair<std::string, bool> cases[] = {
      {"page.Html", true}, {"page.shtml", true}, {"page.htm", true}, {"page.XML", true},
      {"page.htt", true},  {"page.eml", true},   {"page.mht", true}, {"page.phtml", true},
      {"page.txt", false}, {"page", false},      {"page.", false},   {"page.html5", false},
      {"dir.htm\\page", false}, {"dir.htm/page", false}, {"c:page", false}};
  for (const auto& [name, markup] : cases) {
    FaultFileSystem fs(platform::RealFileSystem());
    EXPECT_EQ(Convert("<b>\t", cmByExtension, fs, name), markup ? "{b} \r\n" : "<b> \r\n") << name;
  }
  EXPECT_EQ(PathExtension("a.b/c"), "");
  EXPECT_EQ(PathExtension("a/b.c"), ".c");
  EXPECT_EQ(PathExtension("x.tar.gz"), ".gz");
}

}  // namespace
