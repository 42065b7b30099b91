/*
 * Runs the conversion engine on small files in a temporary folder and compares the destination's
 * bytes, or the error's text, with what is expected. The fixture fills the global tables Tags and
 * Symbols before each test and clears them afterwards. Convert writes the source, calls
 * ConvertFile and reads the result back; tests that need particular paths call ConvertFile
 * themselves. A FaultFileSystem around the real one cuts reads short, makes a chosen call fail,
 * and records writes and closes.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "converter/engine.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::Faults;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class EngineTest : public ::testing::Test {
 protected:
  // The tables are global, so whatever an earlier test left there is cleared first. The entries
  // are chosen for their edge cases: a second B that must never win, tags with a slash at either
  // end, and a tag with an empty name.
  void SetUp() override {
    Tags.Clear();
    Symbols.Clear();
    Tags.Add({"BR", "\r\n"});
    Tags.Add({"/BR", "{/br}"});
    Tags.Add({"BR/", "{br/}"});
    Tags.Add({"B", "{b}"});
    Tags.Add({"B", "{second b}"});
    Tags.Add({"!--X--", "{!--x--}"});
    Tags.Add({"0", "{0}"});
    Tags.Add({"\x80", "{80}"});
    Tags.Add({"", "{empty}"});
    Symbols.Add({"AMP", "&"});
    Symbols.Add({"T", "{T}"});
    // Shows that '<' inside an entity is part of its name: "&<b>" finds this entry and does not
    // start a tag.
    Symbols.Add({"<B", "{<B}"});
    // Keys are stored in upper case. A source byte \xE0 is upper-cased to \xC0 and \xB8 to \xA8
    // before the lookup, so these two entries also serve the small letters.
    Symbols.Add({"\xC0", "{cyr a}"});
    Symbols.Add({"\xA8", "{cyr yo}"});
    Symbols.Add({"NUL", std::string(1, '\0')});
  }
  void TearDown() override {
    Tags.Clear();
    Symbols.Clear();
  }

  // Converts `source` and returns the destination's bytes, or "error: ...".
  std::string Convert(const std::string& source, TConvertMode mode, platform::FileSystem& fs,
                      const std::string& name = "in.htm") {
    WriteFile(dir_ / name, source);
    // An error comes back as text, so that tables of cases can compare successes and failures in
    // the same way. Any other exception type passes through and fails the test.
    try {
      std::string dest = dir_ / "out.txt";
      EXPECT_EQ(ConvertFile(dir_ / name, dest, mode, fs), dest);
      return ReadFile(dest);
    } catch (const ENotValid& e) {
      return std::string("error: ") + e.what();
    }
  }
  std::string Convert(const std::string& source, TConvertMode mode = cmMarkup) {
    return Convert(source, mode, platform::RealFileSystem());
  }

  TempDir dir_;
};

struct ScanCase {
  std::string source;
  std::string text;  // expected output before the final CR LF
};

// The engine ends non-empty output with CR LF but writes nothing at all for empty output: "x"
// becomes "x\r\n", while "" stays "".
std::string Out(const std::string& text) { return text.empty() ? text : text + "\r\n"; }

// Shared by the two tests below, one with normal reads and one with short reads, so a case added
// here is checked both ways.
const std::vector<ScanCase>& MarkupCases() {
  // In markup CR, LF and tab each become one blank, so "a\r\nb" gives two. An unknown tag or
  // entity gives nothing. The first '>' ends a tag even inside quotes. A ';' after an entity is
  // swallowed, but another terminator stays: "&amp>" gives "&>". At the end of input an unfinished
  // name is dropped, yet "a<b x" still gives "a{b}", because the blank had completed the name.
  // Literals such as "a\x1a" "b" are split, or the b would be read as another hexadecimal digit.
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
      // Tags.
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
  // Each list gives the lengths of successive reads. Small ones split names, comment ends and CR
  // LF pairs between two blocks; the last list mixes tiny reads with a large one.
  for (std::vector<std::size_t> pattern :
       {std::vector<std::size_t>{1}, {2}, {3}, {1, 7}, {5, 1, 16384}}) {
    for (const ScanCase& c : MarkupCases()) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      EXPECT_EQ(Convert(c.source, cmMarkup, fs), Out(c.text))
          << "source: " << c.source.substr(0, 60) << " / reads of " << pattern[0];
    }
  }
}

TEST_F(EngineTest, PlainCopy) {
  // A plain copy leaves tags and entities alone but still changes control bytes: LF and \x1a
  // become CR, a tab becomes a blank, and CR stays. So "a\r\nb" gives "a\r\rb", where markup gives
  // two blanks.
  const ScanCase cases[] = {
      {"", ""},
      {"a\r\nb", "a\r\rb"},
      {"a\nb", "a\rb"},
      {"\x1a", "\r"},
      {"a\tb", "a b"},
      {"<br>&amp; x<y", "<br>&amp; x<y"},
      {std::string("\0\xFF", 2), std::string("\0\xFF", 2)},
  };
  for (std::vector<std::size_t> pattern : {std::vector<std::size_t>{16384}, {1}}) {
    for (const ScanCase& c : cases) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      EXPECT_EQ(Convert(c.source, cmPlain, fs), Out(c.text)) << c.source;
    }
  }
}

TEST_F(EngineTest, ByExtensionChoosesTheScanByTheSourceName) {
  // A folder whose own name looks like markup: the dot in "dir.htm/page" belongs to the folder and
  // must not make "page" markup.
  std::filesystem::create_directory(dir_ / "dir.htm");
  const std::pair<std::string, bool> cases[] = {
      {"page.Html", true}, {"page.shtml", true}, {"page.htm", true}, {"page.XML", true},
      {"page.htt", true},  {"page.eml", true},   {"page.mht", true}, {"page.phtml", true},
      {"page.txt", false}, {"page", false},      {"page.", false},   {"page.html5", false},
      {"dir.htm\\page", false}, {"dir.htm/page", false}, {"c:page", false}};
  for (const auto& [name, markup] : cases) {
    FaultFileSystem fs(platform::RealFileSystem());
    // The source tells the two scans apart: markup replaces <b> with {b}, a plain copy keeps it.
    // The tab becomes a blank in both.
    EXPECT_EQ(Convert("<b>\t", cmByExtension, fs, name), markup ? "{b} \r\n" : "<b> \r\n") << name;
  }
  // The extension starts at the last dot after the last separator and includes the dot.
  EXPECT_EQ(PathExtension("a.b/c"), "");
  EXPECT_EQ(PathExtension("a/b.c"), ".c");
  EXPECT_EQ(PathExtension("x.tar.gz"), ".gz");
}

TEST_F(EngineTest, LookupsUpperCaseTheKeyAndTheFirstEntryWins) {
  EXPECT_EQ(FindTag("br"), "\r\n");
  EXPECT_EQ(FindTag("b"), "{b}");
  EXPECT_EQ(FindTag(""), "{empty}");
  // An unknown name and an entry with empty text both give "", so a caller cannot tell them apart
  // by the result.
  EXPECT_EQ(FindTag("nope"), "");
  EXPECT_EQ(FindSymbol("\xE0"), "{cyr a}");
  EXPECT_EQ(FindSymbol(""), "");
  Tags.Clear();
  // The empty key found "{empty}" above; with no entries it must simply find nothing.
  EXPECT_EQ(FindTag(""), "");
}

// Output goes out in pieces of exactly FlushLimit bytes, then the last piece,
// then CR LF as a write of its own.
TEST_F(EngineTest, WritePattern) {
  // Each row pairs a source size with the sizes of the writes. For 40000 bytes that is 2 * 16374 =
  // 32748, then the remaining 7252, then CR LF. At exactly 16374 no empty last piece is written,
  // and an empty source causes no write at all.
  const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
      {0, {}},
      {1, {1, 2}},
      {16374, {16374, 2}},
      {16375, {16374, 1, 2}},
      {40000, {16374, 16374, 7252, 2}},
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
  Tags.Add({"LONG", std::string(100, 'r')});
  // After 16330 bytes of x only 44 of the 100 replacement bytes fit below the limit of 16374. The
  // other 56 and the 10 y make the second write of 66.
  std::string source = std::string(16330, 'x') + "<long>" + std::string(10, 'y');
  FaultFileSystem fs(platform::RealFileSystem());
  std::string out = Convert(source, cmMarkup, fs);
  EXPECT_EQ(out, std::string(16330, 'x') + std::string(100, 'r') + std::string(10, 'y') + "\r\n");
  EXPECT_EQ(fs.writes, (std::vector<std::size_t>{16374, 66, 2}));
}

struct FailureRow {
  const char* name;
  Faults faults;
  std::string source;
  std::string error;
};

// Builds a Faults value in one expression, so that a row can name just the faults it sets. It
// takes a plain function pointer, so the lambdas passed to it cannot capture anything.
Faults With(void (*set)(Faults&)) {
  Faults f;
  set(f);
  return f;
}

TEST_F(EngineTest, FailuresGiveTheFirstMessageAndDeleteTheDestination) {
  const std::string big(50000, 'x');
  // Calls are counted from 1. For "abc", write 1 is the text and write 2 the CR LF; for the 50000
  // bytes of `big`, write 2 is still a full piece. The last rows fix which message wins: a read or
  // write error comes before any close error, and the source's close comes before the
  // destination's.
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
    // A failure after the create must not leave a partial destination behind.
    EXPECT_FALSE(fs.Exists(dir_ / "out.txt")) << row.name << ": destination left behind";
    // Both files are closed exactly once, even when a read, a write or the other close has failed.
    EXPECT_EQ(fs.inputCloses, 1) << row.name;
    EXPECT_EQ(fs.outputCloses, 1) << row.name;
  }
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
  // Each row fails before or at the create, so the old destination must not have been emptied.
  // This holds only as long as the source is opened before the destination is created.
  const Row rows[] = {
      {"empty source name", "", {}, "Not specified source file!"},
      {"missing source", dir_ / "missing.htm", {}, "Can't open source file!"},
      {"source is a folder", dir_.path().string(), {}, "Can't open source file!"},
      {"open fails", dir_ / "in.htm", With([](Faults& f) { f.failOpen = true; }), "Can't open source file!"},
      {"create fails", dir_ / "in.htm", With([](Faults& f) { f.failCreate = true; }),
       "Can't create destination file!"},
  };
  for (const Row& row : rows) {
    // Written anew for each row, so that damage done by one row cannot show up in the next.
    WriteFile(dest, "keep me");
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    try {
      ConvertFile(row.source, dest, cmMarkup, fs);
      // Reached only when no exception came; without it a conversion that wrongly succeeds could
      // go unnoticed.
      ADD_FAILURE() << row.name;
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), row.error.c_str()) << row.name;
    }
    EXPECT_EQ(ReadFile(dest), "keep me") << row.name;
  }
  // A destination that cannot be created (its folder does not exist).
  try {
    // Here the real file system refuses the create, with no injected fault.
    ConvertFile(dir_ / "in.htm", dir_ / "no/such/folder.txt", cmMarkup);
    ADD_FAILURE();
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't create destination file!");
  }
}

TEST_F(EngineTest, ReplacesAnExistingDestination) {
  // Much longer than the new output, so any old bytes left behind would show in the comparison.
  WriteFile(dir_ / "out.txt", std::string(100000, 'o'));
  EXPECT_EQ(Convert("<br>"), "\r\n\r\n");
  EXPECT_EQ(Convert("<zz>"), "");  // emptied, even with nothing to write
}

// On failure only the regular file that this call created goes; never a
// device that stood at the destination's name.
TEST_F(EngineTest, FailureNeverDeletesADevice) {
  // Every write to /dev/full fails for lack of space, which gives a real write error on something
  // that is not a regular file.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full not writable here";
  WriteFile(dir_ / "in.htm", "text");
  try {
    ConvertFile(dir_ / "in.htm", "/dev/full", cmMarkup);
    ADD_FAILURE() << "writing to /dev/full succeeded";
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't write destination file!");
  }
  struct stat st;
  // The device must still be there and still be a character device: neither removed nor replaced
  // by a regular file.
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(EngineTest, ReadOnlySourceConverts) {
  WriteFile(dir_ / "ro.htm", "a<br>b");
  // Opening the source with write access would fail on this file, unless the test runs as root,
  // whom the mode does not stop.
  chmod((dir_ / "ro.htm").c_str(), 0444);
  EXPECT_EQ(ConvertFile(dir_ / "ro.htm", dir_ / "out.txt", cmMarkup), dir_ / "out.txt");
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "a\r\nb\r\n");
}

}  // namespace
