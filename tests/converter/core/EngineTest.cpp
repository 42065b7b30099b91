#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "converter/core/NameHash.h"
#include "converter/core/ConvertEngine.h"
#include "converter/core/engine.h"
#include "platform/Program.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::Faults;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// A whole block: what every read asks for.
constexpr std::size_t kBlock = BufferSize;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tables_.Tags.Add({"BR", "\r\n"});
    tables_.Tags.Add({"/BR", "{/br}"});
    tables_.Tags.Add({"BR/", "{br/}"});
    tables_.Tags.Add({"B", "{b}"});
    tables_.Tags.Add({"B", "{second b}"});
    tables_.Tags.Add({"!--X--", "{!--x--}"});
    tables_.Tags.Add({"0", "{0}"});
    tables_.Tags.Add({"\x80", "{80}"});
    tables_.Tags.Add({"", "{empty}"});
    tables_.Tags.Add({"ABCDEFGHIJKLMNOP", "{16}"});
    tables_.Symbols.Add({"AMP", "&"});
    tables_.Symbols.Add({"T", "{T}"});
    tables_.Symbols.Add({"<B", "{<B}"});
    tables_.Symbols.Add({"\xC0", "{cyr a}"});
    tables_.Symbols.Add({"\xA8", "{cyr yo}"});
    tables_.Symbols.Add({"NUL", std::string(1, '\0')});
    tables_.Symbols.Add({"ABCDEFGHIJKLMNOPQ", "{17}"});
  }

  // Converts `source` and returns the destination's bytes, or "error: ...".
  std::string Convert(const std::string& source, TConvertMode mode, platform::FileSystem& fs,
                      const std::string& name = "in.htm") {
    WriteFile(dir_ / name, source);
    try {
      std::string dest = dir_ / "out.txt";
      EXPECT_EQ(ConvertFile(dir_ / name, dest, mode, tables_, fs), dest);
      return ReadFile(dest);
    } catch (const ENotValid& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::string Convert(const std::string& source, TConvertMode mode = cmMarkup) {
    return Convert(source, mode, platform::RealFileSystem());
  }

  TempDir dir_;
  Tables tables_;
};

struct ScanCase {
  std::string source;
  std::string text;  // expected output before the final CR LF
};

std::string Out(const std::string& text) { return text.empty() ? text : text + "\r\n"; }

// Text as the markup scan writes it: tabs and line breaks become blanks.
std::string Blanked(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

// 70 bytes of text with tabs and line breaks on and across the sixteen-byte
// steps of the text copy.
const std::string kLongText =
    "Line one\tof text\r\nline two\n\n\tand three\r\r\n\t\t"
    "four: 0123456789ABCDEF\t\n";

const std::vector<ScanCase>& MarkupCases() {
  static const std::vector<ScanCase> cases = {
      {"", ""},
      {"<zz><p>&nbsp;", ""},
      {"<!-- c -->", ""},
      {"plain text > ; stays", "plain text > ; stays"},
      {"a\r\nb", "a  b"},
      {"a\tb\nc", "a b c"},
      {"a\x1a" "b", "a\rb"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      // A '<' that starts no tag.
      {"x < y", "x < y"},
      {"x<5", "x<5"},
      {"<\xE9x", "<\xE9x"},
      {"<\x81", "<\x81"},
      {"<\rx", "<\rx"},
      // ...and bytes that do start a tag name.
      {"<0>x", "{0}x"},
      {"<\x80>x", "{80}x"},
      {"<\nskipped>x", "{empty}x"},
      {"<>x", "{empty}x"},
      {"<\tb>x", "x"},
      // Runs of '<'.
      {"<<b>", "<{b}"},
      {"<<<b>", "<<{b}"},
      {"a<<", "a<"},
      // tables_.Tags.
      {"<br><BR><Br>", "\r\n\r\n\r\n"},
      {"</br>", "{/br}"},
      {"<br/>", "{br/}"},
      {"<br clear=all>x", "\r\nx"},
      {"<br\nclear=all\r\n<b>>x", "\r\n>x"},
      {"<b title=\"a>b\">c", "{b}b\">c"},
      {"<bb>x", "x"},
      // Comments.
      {"<!-- c -->x", "x"},
      {"<!--x-->", "{!--x--}"},
      {"<!-->x-->y", "y"},
      {"<!--\r\n-- >-->z", "z"},
      {"<!-- a --->z", "z"},
      {"<!---->z", "z"},  // the name is "!----": an unknown tag
      {"<!-- never closed", ""},
      {"a<!-- never closed", "a"},
      // Entities.
      {"&amp;", "&"},
      {"&AMP;", "&"},
      {"&amp>", "&>"},
      {"&amp x", "& x"},
      {"AT&T wins", "AT{T} wins"},
      {"a & b", "a  b"},
      {"&<b>", "{<B}>"},
      {"&\xE0;&\xB8;&\xB3;", "{cyr a}{cyr yo}"},
      {"&nul;", std::string(1, '\0')},
      {"&a\r\nmp;x", "x"},
      // The end of the input inside a construct drops what was collected.
      {"a<", "a"},
      {"a&", "a"},
      {"a&am", "a"},
      {"a<b", "a"},
      {"a<b x", "a{b}"},
      {"a<!--", "a"},
      // Names longer than any configured one never match.
      {"<brbrbrbrbrbrbrbrbrbrbrbrbr>x", "x"},
      {"&" + std::string(100, 'a') + ";x", "x"},
      {"<" + std::string(40000, 'b') + ">x", "x"},
      // Rows long enough for the sixteen-byte text copy: tabs and line breaks
      // inside the steps, stops at and around their boundaries.
      {kLongText, Blanked(kLongText)},
      {kLongText + "<br>" + kLongText, Blanked(kLongText) + "\r\n" + Blanked(kLongText)},
      {kLongText + kLongText.substr(0, 9) + "&amp;" + kLongText, Blanked(kLongText + kLongText.substr(0, 9)) + "&" + Blanked(kLongText)},
      {std::string(15, 'x') + "&amp;" + std::string(47, '\t') + "<b>" + std::string(33, '\n') + "\x1a" "end",
       std::string(15, 'x') + "&" + std::string(47, ' ') + "{b}" + std::string(33, ' ') + "\rend"},
      {std::string(16, 'a') + "<br>" + std::string(32, '\r') + "<b>" + std::string(31, 'c') + "\x1a",
       std::string(16, 'a') + "\r\n" + std::string(32, ' ') + "{b}" + std::string(31, 'c') + "\r"},
      // Names followed by sixteen bytes and more, for the block path: every
      // byte that ends a name, upper-casing, names of 15 to 17 bytes.
      {"<Br clear=all>" + kLongText, "\r\n" + Blanked(kLongText)},
      {"<b\n>" + kLongText + "<b\r>" + kLongText + "<br>" + kLongText,
       "{b}" + Blanked(kLongText) + "{b}" + Blanked(kLongText) + "\r\n" + Blanked(kLongText)},
      {"<>" + kLongText + "<>>" + kLongText, "{empty}" + Blanked(kLongText) + "{empty}>" + Blanked(kLongText)},
      {"&\xE0;&\xB8;&\xB3;" + kLongText, "{cyr a}{cyr yo}" + Blanked(kLongText)},
      {"&AmP x" + kLongText + "&amp>" + kLongText + "&amp;" + kLongText,
       "& x" + Blanked(kLongText) + "&>" + Blanked(kLongText) + "&" + Blanked(kLongText)},
      {"<abcdefghijklmnop>" + kLongText + "<abcdefghijklmno>" + kLongText + "<abcdefghijklmnopq>x",
       "{16}" + Blanked(kLongText) + Blanked(kLongText) + "x"},
      {"&abcdefghijklmnopq;" + kLongText + "&abcdefghijklmnop;" + kLongText + "&abcdefghijklmnopqr;x",
       "{17}" + Blanked(kLongText) + Blanked(kLongText) + "x"},
      {"<!--x-->" + kLongText + "<!-- c -->" + kLongText, "{!--x--}" + Blanked(kLongText) + Blanked(kLongText)},
      {std::string(63, '\t'), std::string(63, ' ')},
      {std::string(64, '\n'), std::string(64, ' ')},
      {std::string(65, 'z') + "<", std::string(65, 'z')},
      {std::string(48, 'y') + "<!-- " + kLongText + "-->" + std::string(17, '\t') + "x",
       std::string(48, 'y') + std::string(17, ' ') + "x"},
  };
  return cases;
}

TEST_F(EngineTest, MarkupScan) {
  for (const ScanCase& c : MarkupCases())
    EXPECT_EQ(Convert(c.source), Out(c.text)) << "source: " << c.source.substr(0, 60);
}

// The same cases, with reads cut short so that block boundaries fall
// everywhere: the result must be the same.
TEST_F(EngineTest, MarkupScanDoesNotDependOnBlockBoundaries) {
  // Short blocks cut every name and every run of text; blocks of sixteen
  // bytes and more let the block paths run up to a cut in every place.
  for (std::vector<std::size_t> pattern :
       {std::vector<std::size_t>{1}, {2}, {3}, {1, 7}, {5, 1, kBlock}, {16}, {17}, {16, 1, 23},
        {31, 33, 18}}) {
    for (const ScanCase& c : MarkupCases()) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      EXPECT_EQ(Convert(c.source, cmMarkup, fs), Out(c.text))
          << "source: " << c.source.substr(0, 60) << " / reads of " << pattern[0];
    }
  }
}

// The optional sections: [SKIP] drops an element's content, [PRE] keeps its
// line breaks as the entry's bytes.
class SkipPreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tables_.Tags.Add({"SCRIPT", "{script}"});
    tables_.Tags.Add({"/SCRIPT", "{/script}"});
    tables_.Tags.Add({"PRE", "{pre}"});
    tables_.Tags.Add({"/PRE", "{/pre}"});
    tables_.SkipTags.Add({"SCRIPT", "values are ignored"});
    tables_.SkipTags.Add({"STYLE", ""});
    tables_.SkipTags.Add({"A</A", ""});  // closing patterns that overlap themselves
    tables_.SkipTags.Add({"A</B", ""});
    tables_.PreTags.Add({"PRE", "{nl}"});
    tables_.PreTags.Add({"XMP", "{x}"});
    tables_.PreTags.Add({"PRE", "{second}"});
  }
};

const std::vector<ScanCase>& SkipPreCases() {
  // Places in the source that fall on the end of the first block.
  auto padTo = [](const std::string& head, std::size_t at) {
    return head + std::string(at - head.size(), 'x');
  };
  static const std::vector<ScanCase> cases = {
      // [SKIP]
      {"a<script>x<b>y</script>z", "a{script}{/script}z"},
      {"a<SCRIPT src=1>x</ScRiPt>z", "a{script}{/script}z"},
      {"<script>x</scripts>y</script>z", "{script}{/script}z"},
      {"<script>if (a</b) x</script\n>z", "{script}{/script}z"},
      {"<script>x</script >z", "{script}{/script}z"},
      {"<script>x</script\r\n>z", "{script}{/script}z"},
      {"<script>x</script/>z", "{script}z"},       // the closing tag is "/SCRIPT/"
      {"<script>x</script\ty>z", "{script}z"},     // ... and "/SCRIPT\tY"
      {"<script>x</script\f>z", "{script}z"},      // ... and "/SCRIPT\f"
      {"<script>x</script\fy>z", "{script}z"},
      {"<script>x</script-y>z</script>w", "{script}{/script}w"},  // '-' is no end
      {"<script>a<</script>b", "{script}{/script}b"},
      {"<script><!-- </script> -->x", "{script}{/script} -->x"},
      {"<!-- <script> -->x</script>y", "x{/script}y"},
      {"<script/>x</script>y", "x{/script}y"},      // "SCRIPT/" is not listed
      {"<scripts>x</scripts>y", "xy"},
      {"<style>p{}</style><script>s</script>t", "{script}{/script}t"},
      {"<a</a>x</a</a</a>y", "y"},
      {"<a</b>x</a</a</b>y", "y"},
      // The end of the input inside a skipped element ends the text.
      {"a<script>x</script", "a{script}"},
      {"a<script>x</scrip", "a{script}"},
      {"a<script>never closed", "a{script}"},
      {"a<script src=1", "a{script}"},
      {"a<script>x</", "a{script}"},
      // [PRE]
      {"<pre>a\r\nb\rc\nd\te</pre> f\ng\th", "{pre}a{nl}b{nl}c{nl}d\te{/pre} f g h"},
      {"<pre>\r\na</pre>", "{pre}a{/pre}"},
      {"<pre>\n\na</pre>", "{pre}{nl}a{/pre}"},
      {"<pre>\r\ra</pre>", "{pre}{nl}a{/pre}"},
      {"<pre class=x>\r\na\r\n</pre>", "{pre}a{nl}{/pre}"},
      {"<pre>a<b>\r\n</b>&amp;\r\n</pre>", "{pre}a{b}{nl}&{nl}{/pre}"},
      {"<pre><!-- c\n -->\na</pre>", "{pre}{nl}a{/pre}"},
      {"<pre>&a\r\nmp;x</pre>", "{pre}x{/pre}"},
      {"<pre>a <\r\nb</pre>", "{pre}a <\r{nl}b{/pre}"},  // '<' CR is text as usual
      {"<pre>a\x1a\nb", "{pre}a\r{nl}b"},
      {"<pre>a</pre\n>b\nc", "{pre}a{/pre}b c"},
      {"<PRE>a\n</Pre>b\n", "{pre}a{nl}{/pre}b "},
      {"<xmp>a\nb</xmp>c\nd", "a{x}bc d"},
      // The closing tag ends the element as it ends a [SKIP] one: the name,
      // then '>', '/' or a blank (space, tab, CR, LF, form feed).
      {"<pre>a</pre/>b\nc", "{pre}ab c"},
      {"<pre>a</pre\t>b\nc", "{pre}ab c"},
      {"<pre>a</pre\f>b\nc", "{pre}ab c"},
      {"<pre>a</pre\tclass=x>b\nc", "{pre}ab c"},
      {"<pre>a</pre/" + std::string(100, 'y') + ">b\nc", "{pre}ab c"},
      {"<pre>a</pre >b\nc", "{pre}a{/pre}b c"},
      {"<pre>a</pres>b\nc</pre>d\ne", "{pre}ab{nl}c{/pre}d e"},
      {"<pre>a</pre-x>b\nc", "{pre}ab{nl}c"},
      // The same with sixteen bytes and more after the '<', read in one look.
      {"<pre>a</pre/>b\nc" + std::string(16, 'z'), "{pre}ab c" + std::string(16, 'z')},
      {"<pre>a</pre\t>b\nc" + std::string(16, 'z'), "{pre}ab c" + std::string(16, 'z')},
      {"<pre>a</pre\fclass=x>b\nc" + std::string(16, 'z'), "{pre}ab c" + std::string(16, 'z')},
      {"<pre>a</pre/" + std::string(9, 'y') + " b\n>c\nd" + std::string(16, 'z'), "{pre}ac d" + std::string(16, 'z')},
      {"<pre>a</p/re>b\nc</xmp/>d\ne" + std::string(16, 'z'), "{pre}ab{nl}cd e" + std::string(16, 'z')},
      // Nested elements: the outermost one's bytes, until the last closes.
      {"<pre>a<pre>\nb</pre>c\nd</pre>e\nf", "{pre}a{pre}b{/pre}c{nl}d{/pre}e f"},
      {"<pre>a<xmp>b\nc</xmp>d\ne</pre>f\n", "{pre}ab{nl}cd{nl}e{/pre}f "},
      // Unclosed, stray closing tags, the end of the input.
      {"<pre>a\nb", "{pre}a{nl}b"},
      {"a\n</pre>b\nc", "a {/pre}b c"},
      {"<pre>a\r", "{pre}a{nl}"},
      {"<pre>", "{pre}"},
      {"<pre>\r", "{pre}"},
      {"<pre", ""},  // a tag name cut off by the end goes, as ever
      // Both.
      {"<pre>a<script>\n</script>\nb</pre>", "{pre}a{script}{/script}{nl}b{/pre}"},
      {"<pre>a<script>x</script\f>\n</pre/>\nb", "{pre}a{script}{nl} b"},
      // Block boundaries: "</script" ends the first block, its '>' begins the second...
      {padTo("<script>", kBlock - 8) + "</script>z", "{script}{/script}z"},
      {padTo("<script>", kBlock - 2) + "</script>z", "{script}{/script}z"},
      {padTo("<script>", kBlock - 1) + "</script>z", "{script}{/script}z"},
      // ...a CR ends it and its LF begins the next, in the text and after the tag.
      {padTo("<pre>", kBlock - 1) + "\r\nz", "{pre}" + std::string(kBlock - 6, 'x') + "{nl}z"},
      {padTo("<pre>", kBlock - 5) + "<pre>\r\nz", "{pre}" + std::string(kBlock - 10, 'x') + "{pre}z"},
      {padTo("<pre>", kBlock - 6) + "<pre>\r\nz", "{pre}" + std::string(kBlock - 11, 'x') + "{pre}z"},
  };
  return cases;
}

TEST_F(SkipPreTest, ScanDoesNotDependOnBlockBoundaries) {
  for (std::vector<std::size_t> pattern :
       {std::vector<std::size_t>{kBlock}, {1}, {2}, {3}, {1, 7}, {5, 1, kBlock}, {17}, {16, 1, 23}}) {
    for (const ScanCase& c : SkipPreCases()) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      EXPECT_EQ(Convert(c.source, cmMarkup, fs), Out(c.text))
          << "source: " << c.source.substr(0, 60) << " / reads of " << pattern[0];
    }
  }
}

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
TEST_F(SkipPreTest, ConvertingAheadChangesNothing) {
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
      source += opens[next(opens.size())];
    else if (kind < 5)
      source += closes[next(closes.size())];
    else
      source += others[next(std::size(others))];
  }
  WriteFile(dir_ / "in.htm", source);
  auto convert = [&](const Faults& faults, std::size_t& ahead) {
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = faults;
    std::shared_ptr<platform::InputFile> src = fs.OpenRead(dir_ / "in.htm");
    auto dst = fs.Create(dir_ / "out.txt");
    {
      TConvertEngine engine(tables_, src, *dst);
      engine.ReadFirstBlock();
      engine.ConvertMarkup();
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

// Without the sections the same sources convert as any tag does.
TEST_F(SkipPreTest, EmptySectionsChangeNothing) {
  tables_.SkipTags = INIArray();
  tables_.PreTags = INIArray();
  EXPECT_EQ(Convert("<script>a\r\nb</script>"), Out("{script}a  b{/script}"));
  EXPECT_EQ(Convert("<pre>\na\tb</pre>"), Out("{pre} a b{/pre}"));
}

// A skipped element keeps nothing of what it drops: its content costs no
// memory and no output, however long.
TEST_F(SkipPreTest, LongSkippedContent) {
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "</scrip<</SCRIPTS>< / ";
  FaultFileSystem fs(platform::RealFileSystem());
  EXPECT_EQ(Convert("<script>" + content + "</script>z", cmMarkup, fs), Out("{script}{/script}z"));
  EXPECT_EQ(fs.writes, (std::vector<std::size_t>{18, 2}));
}

// The default configuration drops scripts and styles and keeps the lines of
// preformatted text.
TEST_F(EngineTest, DefaultConfigurationGivesTextWorthReading) {
  tables_ = Tables();
  LoadINIFile(ORV_DEFAULT_INI, tables_, platform::RealFileSystem());
  EXPECT_EQ(Convert("<html><head><title>T</title><style>p { color: red }</style>"
                    "<script>if (a < b) x = \"</scripts>\";</SCRIPT></head>"
                    "<body><p>Hello &amp; bye</p><pre>\nline 1\r\n\tline 2\n</pre>after\nall"
                    "<textarea>\r\na\nb</textarea></body>"),
            "T\r\n\r\nHello & bye\r\n\r\nline 1\r\n\tline 2\r\n\r\nafter alla\r\nb\r\n");
}

TEST_F(EngineTest, PlainCopy) {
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

TEST_F(EngineTest, ByExtensionChoosesTheScanByTheSourceName) {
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

TEST_F(EngineTest, LookupsUpperCaseTheKeyAndTheFirstEntryWins) {
  EXPECT_EQ(FindTag(tables_, "br"), "\r\n");
  EXPECT_EQ(FindTag(tables_, "b"), "{b}");
  EXPECT_EQ(FindTag(tables_, ""), "{empty}");
  EXPECT_EQ(FindTag(tables_, "nope"), "");
  EXPECT_EQ(FindSymbol(tables_, "\xE0"), "{cyr a}");
  EXPECT_EQ(FindSymbol(tables_, ""), "");
  EXPECT_EQ(FindTag(Tables(), ""), "");
}

// Output goes out in pieces of exactly FlushLimit bytes, then the last piece,
// then CR LF as a write of its own.
TEST_F(EngineTest, WritePattern) {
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
TEST_F(EngineTest, ReplacementAcrossTheFlushPointIsWrittenWhole) {
  tables_.Tags.Add({"LONG", std::string(100, 'r')});
  std::string source = std::string(FlushLimit - 44, 'x') + "<long>" + std::string(10, 'y');
  FaultFileSystem fs(platform::RealFileSystem());
  std::string out = Convert(source, cmMarkup, fs);
  EXPECT_EQ(out, std::string(FlushLimit - 44, 'x') + std::string(100, 'r') + std::string(10, 'y') + "\r\n");
  EXPECT_EQ(fs.writes, (std::vector<std::size_t>{FlushLimit, 66, 2}));
}

// The same for tags read in one look (sixteen bytes and more after the '<'),
// with replacements of up to and over sixteen bytes, at every place around
// the flush point, and after short runs and tags only, so that the output
// reaches the flush point through the scan's quickest steps.
TEST_F(EngineTest, OneLookTagsAroundTheFlushPoint) {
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

// Entities are looked up in the lines the loader set aside, however long
// their names, and a page without one looks at none; many names read them all.
TEST_F(EngineTest, EntitiesLookedUpInTheLinesSetAside) {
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

struct FailureRow {
  const char* name;
  Faults faults;
  std::string source;
  std::string error;
};

Faults With(void (*set)(Faults&)) {
  Faults f;
  set(f);
  return f;
}

TEST_F(EngineTest, FailuresGiveTheFirstMessageAndDeleteTheDestination) {
  const std::string big(50000, 'x');
  const FailureRow rows[] = {
      {"first read", With([](Faults& f) { f.failReadNumber = 1; }), "abc", "Can't read source file!"},
      {"later read", With([](Faults& f) { f.failReadNumber = 3; f.shortReads = {4}; }), "abcdefghij",
       "Can't read source file!"},
      {"read inside a comment", With([](Faults& f) { f.failReadNumber = 2; f.shortReads = {6}; }),
       "<!-- abcdef -->", "Can't read source file!"},
      {"a piece", With([](Faults& f) { f.failWriteNumber = 2; }), big, "Can't write destination file!"},
      {"a short piece", With([](Faults& f) { f.shortWriteNumber = 1; }), big, "Can't write destination file!"},
      {"the last piece", With([](Faults& f) { f.failWriteNumber = 1; }), "abc", "Can't write destination file!"},
      {"the CR LF", With([](Faults& f) { f.failWriteNumber = 2; }), "abc", "Can't write destination file!"},
      {"a short CR LF", With([](Faults& f) { f.shortWriteNumber = 2; }), "abc", "Can't write destination file!"},
      {"source close", With([](Faults& f) { f.failInputClose = true; }), "abc", "Can't close source file!"},
      {"destination close", With([](Faults& f) { f.failOutputClose = true; }), "abc",
       "Can't close destination file!"},
      {"source close beats destination close",
       With([](Faults& f) { f.failInputClose = true; f.failOutputClose = true; }), "abc",
       "Can't close source file!"},
      {"read beats both closes",
       With([](Faults& f) { f.failReadNumber = 1; f.failInputClose = true; f.failOutputClose = true; }),
       "abc", "Can't read source file!"},
      {"write beats source close",
       With([](Faults& f) { f.failWriteNumber = 1; f.failInputClose = true; }), "abc",
       "Can't write destination file!"},
  };
  for (const FailureRow& row : rows) {
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    EXPECT_EQ(Convert(row.source, cmMarkup, fs), "error: " + row.error) << row.name;
    EXPECT_FALSE(fs.Exists(dir_ / "out.txt")) << row.name << ": destination left behind";
    EXPECT_EQ(fs.inputCloses, 1) << row.name;
    EXPECT_EQ(fs.outputCloses, 1) << row.name;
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

TEST_F(EngineTest, FailuresBeforeTheCreateLeaveAnExistingDestinationAlone) {
  const std::string dest = dir_ / "out.txt";
  WriteFile(dir_ / "in.htm", "<b>");
  struct Row {
    const char* name;
    std::string source;
    Faults faults;
    std::string error;
  };
  const Row rows[] = {
      {"empty source name", "", {}, "Not specified source file!"},
      {"missing source", dir_ / "missing.htm", {}, "Can't open source file!"},
      {"source is a folder", dir_.path().string(), {}, "Can't open source file!"},
      {"open fails", dir_ / "in.htm", With([](Faults& f) { f.failOpen = true; }), "Can't open source file!"},
      {"create fails", dir_ / "in.htm", With([](Faults& f) { f.failCreate = true; }),
       "Can't create destination file!"},
  };
  for (const Row& row : rows) {
    WriteFile(dest, "keep me");
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    try {
      ConvertFile(row.source, dest, cmMarkup, tables_, fs);
      ADD_FAILURE() << row.name;
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), row.error.c_str()) << row.name;
    }
    EXPECT_EQ(ReadFile(dest), "keep me") << row.name;
  }
  // A destination that cannot be created (its folder does not exist).
  try {
    ConvertFile(dir_ / "in.htm", dir_ / "no/such/folder.txt", cmMarkup, tables_, platform::RealFileSystem());
    ADD_FAILURE();
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't create destination file!");
  }
}

TEST_F(EngineTest, ReplacesAnExistingDestination) {
  WriteFile(dir_ / "out.txt", std::string(100000, 'o'));
  EXPECT_EQ(Convert("<br>"), "\r\n\r\n");
  EXPECT_EQ(Convert("<zz>"), "");  // emptied, even with nothing to write
}

#ifndef _WIN32
// On failure only the regular file that this call created goes; never a
// device that stood at the destination's name. The device is a "full" device
// node made in the test's own folder (never the machine's /dev/full).
TEST_F(EngineTest, FailureNeverDeletesADevice) {
  const std::string full = dir_ / "full";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs CAP_MKNOD)";
  WriteFile(dir_ / "in.htm", "text");
  try {
    ConvertFile(dir_ / "in.htm", full, cmMarkup, tables_, platform::RealFileSystem());
    ADD_FAILURE() << "writing to a full device succeeded";
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't write destination file!");
  }
  struct stat st;
  ASSERT_EQ(stat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The source is opened for reading only. A running program's file cannot be
// opened for writing by anyone, root included, so this test's own program
// file is a source that only a read-only open can convert.
TEST_F(EngineTest, ReadOnlySourceConverts) {
  const std::string self = platform::ProgramPath();
  const int fd = open(self.c_str(), O_WRONLY);
  if (fd >= 0) close(fd);
  if (fd >= 0 || errno != ETXTBSY) GTEST_SKIP() << "a running program file is writable here";
  const std::string bytes = ReadFile(self);
  ASSERT_FALSE(bytes.empty());
  std::string expected = bytes;
  for (char& c : expected) {
    if (c == '\t') c = ' ';
    if (c == '\n' || c == '\x1a') c = '\r';
  }
  EXPECT_EQ(ConvertFile(self, dir_ / "out.txt", cmPlain, tables_, platform::RealFileSystem()), dir_ / "out.txt");
  EXPECT_TRUE(ReadFile(dir_ / "out.txt") == expected + "\r\n") << "the copy differs";
}
#endif  // device nodes and busy program files are POSIX matters

}  // namespace
