#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "converter/core/INIFile.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::TempDir;
using testing_support::WriteFile;

// "NAME=1,2|NAME2=|" for a table, bytes of names as they are.
std::string Listing(const INIArray& table) {
  // Walking the table reads lines still set aside in it, so a listing changes what HasUnreadLines
  // answers afterwards; tests that care ask before they list.
  std::string s;
  for (const INIArray::Entry item : table) {
    s += std::string(item.Name) + "=";
    for (std::size_t i = 0; i < item.Value.size(); ++i) {
      if (i) s += ",";
      // Without the cast to unsigned char a byte such as 195 would print as -61 where char is
      // signed.
      s += std::to_string(static_cast<unsigned char>(item.Value[i]));
    }
    s += "|";
  }
  return s;
}

// The fixture is new for each TEST_F, but not for each case inside a loop. A loop that skips
// SetUp() would find the entries of earlier cases in its listings.
class LoadINIFileTest : public ::testing::Test {
 protected:
  // Every case starts from tables of its own.
  void SetUp() override { tables_ = Tables(); }

  // Loads `bytes` from a file; returns the error text, or "" on success.
  std::string Load(const std::string& bytes, platform::FileSystem& fs) {
    WriteFile(dir_ / "Orvello.INI", bytes);
    try {
      LoadINIFile(dir_ / "Orvello.INI", tables_, fs);
      return "";
    } catch (const ENotValid& e) {
      // The text "" stands for success, so tests compare results with "" instead of expecting no
      // throw. Other exception types pass through and fail the test by themselves.
      return e.what();
    }
  }
  std::string Load(const std::string& bytes) { return Load(bytes, platform::RealFileSystem()); }

  TempDir dir_;
  Tables tables_;
};

TEST(UpperChar, ChangesExactlyTheLatinAndCyrillicSmallLetters) {
  // Pairs sit on the edges of the ranges: '`' and '{' are the neighbours of 'a' and 'z'. The
  // letters from 0xE0 to 0xFF move down by 0x20, while 0xB8 moves by 0x10 to 0xA8, so one common
  // offset would not do. 0xB3 has to stay.
  const std::pair<unsigned, unsigned> cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'m', 'M'}, {0xE0, 0xC0}, {0xE5, 0xC5}, {0xE6, 0xC6},
      {0xFF, 0xDF}, {0xB8, 0xA8}, {'A', 'A'}, {'`', '`'}, {'{', '{'}, {'0', '0'},
      {0xB3, 0xB3}, {0xA8, 0xA8}, {0xC0, 0xC0}, {0x80, 0x80}, {0xDF, 0xDF}, {0, 0}};
  for (auto [in, out] : cases)
    EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(in))), out) << in;
  int changed = 0;
  for (int c = 0; c < 256; ++c) changed += UpperChar(static_cast<char>(c)) != static_cast<char>(c);
  // 26 Latin letters, then 32 from 0xE0 to 0xFF and the one at 0xB8. The count catches a changed
  // byte that the pairs above do not list.
  EXPECT_EQ(changed, 26 + 33);
  // The length is given because the text holds a NUL; built from the bare literal, the string
  // would stop after "br".
  EXPECT_EQ(UpperText(std::string("br\0\xE0x", 5)), std::string("BR\0\xC0X", 5));
  EXPECT_EQ(UpperText(""), "");
}

struct LoadCase {
  const char* name;
  std::string file;
  std::string tags;
  std::string symbols;
  std::string error;
};

// Shared by the whole-file test and the short-read test, so a case added here is checked under
// both.
const std::vector<LoadCase>& LoadCases() {
  // Each row gives the file, the listings of Tags and Symbols, and the error text. A header counts
  // when it is the whole line apart from blanks around it; with a comment behind it, the line is
  // an entry. Values that are no number from 0 to 255 drop out one by one: "300, -1, abc, , 65"
  // leaves 65. In the last row the length 16 takes in the literal's own ending NUL, so the file
  // ends in a line of a single NUL, which gives no entry.
  static const std::vector<LoadCase> cases = {
      {"empty file", "", "", "", ""},
      {"blank and comment lines only", "\r\n; comment\r\n   \t\r\n;[TAGS]\r\n", "", "", ""},
      {"entry with comment", "[TAGS]\r\nbr = 13, 10 ; line break\r\n", "BR=13,10|", "", ""},
      {"lower-case header, last line without line end", "[tags]\r\nx=1", "X=1|", "", ""},
      {"header with blanks around it", "  [TAGS]\t\r\nx=1\r", "X=1|", "", ""},
      {"header with a comment is an entry", "[TAGS]\r\n[TAGS] ; c\r\n", "[TAGS]=|", "", ""},
      {"header with a comment before any header", "[TAGS] ; c\r\n", "", "", "Invalid format of INI file"},
      {"entry before the first header", "; c\r\n\r\nx=1\r\n[TAGS]\r\n", "", "", "Invalid format of INI file"},
      {"entry before the first header, in a long file",
       "x=1\r\n;" + std::string(60, '-') + "\r\n[TAGS]\r\n", "", "", "Invalid format of INI file"},
      {"bad values are dropped", "[TAGS]\r\nX = 300, -1, abc, , 65\r\n", "X=65|", "", ""},
      {"empty values are dropped", "[TAGS]\r\nX = 13,,10,\r\n", "X=13,10|", "", ""},
      {"zero is a byte", "[TAGS]\r\nX = 0\r\n", "X=0|", "", ""},
      {"hex and leading zeros", "[TAGS]\r\nX = $41, 0x42, 067\r\n", "X=65,66,67|", "", ""},
      {"names without values", "[TAGS]\r\nX\r\nY =\r\n= 32\r\n", "X=|Y=|=32|", "", ""},
      {"second equals sign", "[TAGS]\r\nA = 1 = 2\r\n", "A=|", "", ""},
      {"cyrillic names", "[TAGS]\r\n\xE0\xB8\xB3\xFF=1\r\n", "\xC0\xA8\xB3\xDF=1|", "", ""},
      {"duplicates kept in order", "[TAGS]\r\nB=1\r\nb=2\r\n", "B=1|B=2|", "", ""},
      {"sections repeat and append",
       "[TAGS]\r\nA=1\r\n[SYMBOLS]\r\nAMP=38\r\n[TAGS]\r\nC=3\r\n", "A=1|C=3|", "AMP=38|", ""},
      {"LF alone is an ordinary byte", "[TAGS]\nBR=13,10\n", "", "", "Invalid format of INI file"},
      {"CR alone ends a line", "[TAGS]\rA=1\r\rB=2", "A=1|B=2|", "", ""},
      {"LF inside a line is a byte of it", "[TAGS]\r\nA=1,\n2\r\n", "A=1,2|", "", ""},
      {"Ctrl-Z ends the file", "[TAGS]\r\nA=1\r\nB=2\x1a\r\nC=3\r\n", "A=1|B=2|", "", ""},
      {"entries before a failure stay", "[TAGS]\r\nA=1\r\n[X]\r\n", "A=1|[X]=|", "", ""},
      {"NUL bytes in a line", std::string("[TAGS]\r\nA\0B=7\r\n", 16), std::string("A\0B=7|", 6), "", ""},
  };
  return cases;
}

TEST_F(LoadINIFileTest, ReadsLinesSectionsAndEntries) {
  for (const LoadCase& c : LoadCases()) {
    // Clears what the previous case loaded, as a load adds to the tables it is given.
    SetUp();
    EXPECT_EQ(Load(c.file), c.error) << c.name;
    EXPECT_EQ(Listing(tables_.Tags), c.tags) << c.name;
    EXPECT_EQ(Listing(tables_.Symbols), c.symbols) << c.name;
  }
}

// Where the blocks of the file end must not matter (a CR at the end of one
// block and its LF at the start of the next, for one).
TEST_F(LoadINIFileTest, ResultDoesNotDependOnReadSizes) {
  // Reads of one byte part every CR from its LF and cut every header and name; the other patterns
  // move the cuts to other places in the line.
  for (std::vector<std::size_t> pattern : {std::vector<std::size_t>{1}, {2}, {3, 1}, {7}}) {
    for (const LoadCase& c : LoadCases()) {
      SetUp();
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      // The message names the first size of the pattern, so a failure under {3, 1} shows as "reads
      // of 3".
      EXPECT_EQ(Load(c.file, fs), c.error) << c.name << " / reads of " << pattern[0];
      EXPECT_EQ(Listing(tables_.Tags), c.tags) << c.name << " / reads of " << pattern[0];
      EXPECT_EQ(Listing(tables_.Symbols), c.symbols) << c.name << " / reads of " << pattern[0];
    }
  }
}

// One entry line, with a long comment line after it so that all of it and
// the bytes after it come in one read: the forms the common entry takes and
// those next to it. Each must read the same when the file comes a byte at a
// time.
TEST_F(LoadINIFileTest, EntryLineForms) {
  const std::string after = "\r\n;" + std::string(70, '-') + "\r\n";
  // A value field that is not one number is dropped whole and its neighbours stay: "N=1 2,3" gives
  // 3, and "N=1=2,3" also gives 3, since the name ends at the first '=' and "1=2" is no number. A
  // leading zero does not mean octal, so 0255 is 255. The names ending in W, X and Y make lines of
  // 29, 30 and 31 bytes, one on each side of the 30-byte limit and one on it.
  const std::pair<std::string, std::string> cases[] = {
      {"amp=38", "AMP=38|"},
      {"aacute=195,161", "AACUTE=195,161|"},
      {" \tBr / X\t= 13 ,\t10  ", "BR / X=13,10|"},
      {"N=0,9,99,255,256,999", "N=0,9,99,255|"},
      {"N=007,0255", "N=7,255|"},
      {"N=1,,2", "N=1,2|"},
      {"N=,5", "N=5|"},
      {"N=5,", "N=5|"},
      {"N=,", "N=|"},
      {"N=", "N=|"},
      {"N=1 2,3", "N=3|"},
      {"N=1 2 3", "N=|"},
      {"N=1 2,,3", "N=3|"},
      {"N=1\n2", "N=|"},
      {"N=1=2,3", "N=3|"},
      {"N=65;x=66", "N=65|"},
      {"N=$41,x42,0X43,4a", "N=65,66,67|"},
      {"=7", "=7|"},
      {"\xE0\xB8\xB3\xFFz=1", "\xC0\xA8\xB3\xDFZ=1|"},
      {"[A]=1", "[A]=1|"},
      // Around the longest line read at once: 30 bytes before the CR.
      {"ABCDEFGHIJKLMNOPQRSTUVW=1,2,3", "ABCDEFGHIJKLMNOPQRSTUVW=1,2,3|"},
      {"ABCDEFGHIJKLMNOPQRSTUVWX=1,2,3", "ABCDEFGHIJKLMNOPQRSTUVWX=1,2,3|"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY=1,2,3", "ABCDEFGHIJKLMNOPQRSTUVWXY=1,2,3|"},
      {"A=1,2,3,4,5,6,7,8,9,10,11,12,13", "A=1,2,3,4,5,6,7,8,9,10,11,12,13|"},
      {"=1,2,3,4,5,6,7,8,9,0,1,2,3,4,5", "=1,2,3,4,5,6,7,8,9,0,1,2,3,4,5|"},
      {"ABCDEFGHIJKLMNOPQ=1", "ABCDEFGHIJKLMNOPQ=1|"},
  };
  for (const auto& [line, listing] : cases) {
    // 0 leaves the reads as they are, 1 gives the file a byte at a time; both must end in the same
    // listing.
    for (std::size_t pieces : {std::size_t{0}, std::size_t{1}}) {
      SetUp();
      FaultFileSystem fs(platform::RealFileSystem());
      if (pieces) fs.faults.shortReads = {pieces};
      // The "dup=9" line shows that reading goes on at the right byte after the tested line; a
      // wrong step past its end would spoil or lose this entry.
      const std::string file = "[TAGS]\r\n" + line + after + "dup=9" + after;
      EXPECT_EQ(Load(file, fs), "") << line;
      EXPECT_EQ(Listing(tables_.Tags), listing + "DUP=9|") << line << " / reads of " << pieces;
      // With value_or a missing entry shows up as a failed comparison, where dereferencing an
      // empty optional would be undefined.
      EXPECT_EQ(tables_.Tags.Find("DUP").value_or("none"), "\x09") << line;
    }
  }
}

// "[SKIP]" and "[PRE]" are headers like "[TAGS]": each chooses its table.
TEST_F(LoadINIFileTest, SkipAndPreSections) {
  struct Case {
    const char* name;
    std::string file;
    std::string tags, skip, pre, error;
  };
  // Blanks count as part of the header only outside the brackets: " [skip] " is one, "[PRE ]" is
  // an entry of the table chosen before it. Values in the skip section are stored like those of
  // other sections.
  const Case cases[] = {
      {"both sections", "[SKIP]\r\nscript\r\nstyle = 1 ; values unused\r\n[PRE]\r\npre = 13, 10\r\n",
       "", "SCRIPT=|STYLE=1|", "PRE=13,10|", ""},
      {"lower case and blanks", " [skip] \r\nA\r\n\t[pre]\rB=$20", "", "A=|", "B=32|", ""},
      {"sections repeat and append",
       "[TAGS]\r\nA=1\r\n[SKIP]\r\nS\r\n[TAGS]\r\nB=2\r\n[PRE]\r\nP=10\r\n[SKIP]\r\nT\r\n",
       "A=1|B=2|", "S=|T=|", "P=10|", ""},
      {"entry before the first header", "x=1\r\n[SKIP]\r\nS\r\n", "", "", "", "Invalid format of INI file"},
      {"header with a comment is an entry", "[PRE]\r\n[SKIP] ; c\r\n", "", "", "[SKIP]=|", ""},
      {"no such header", "[TAGS]\r\n[SKIPS]\r\n[PRE ]\r\n", "[SKIPS]=|[PRE ]=|", "", "", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Load(c.file), c.error) << c.name;
    EXPECT_EQ(Listing(tables_.Tags), c.tags) << c.name;
    // No case has a symbols section, so an entry here would mean that a header chose the wrong
    // table.
    EXPECT_EQ(Listing(tables_.Symbols), "") << c.name;
    EXPECT_EQ(Listing(tables_.SkipTags), c.skip) << c.name;
    EXPECT_EQ(Listing(tables_.PreTags), c.pre) << c.name;
  }
}

TEST_F(LoadINIFileTest, MissingFilesAndFolders) {
  // An empty path, a path of blanks, an absent file and a folder all have to give the same
  // message.
  for (const std::string& path : {std::string(""), std::string("   "), dir_ / "none.INI",
                                  dir_.path().string()}) {
    try {
      LoadINIFile(path, tables_, platform::RealFileSystem());
      // ADD_FAILURE lets the loop go on to the remaining paths, where FAIL would leave the test.
      ADD_FAILURE() << "loaded " << path;
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), ".INI file does not exists!") << path;
    }
  }
  // A path with blanks around it is found.
  WriteFile(dir_ / "a.INI", "[TAGS]\r\nA=1\r\n");
  // The tables were not reset after the failed loads above, so the listing below also shows that
  // those left nothing behind.
  LoadINIFile(" \t" + (dir_ / "a.INI") + "  ", tables_, platform::RealFileSystem());
  EXPECT_EQ(Listing(tables_.Tags), "A=1|");
}

TEST_F(LoadINIFileTest, ReportsFileFailuresFirstOneWinning) {
  struct Row {
    const char* name;
    testing_support::Faults faults;
    std::string file;
    std::string error;
    std::string tags;
  };
  // Builds a Faults value inside an expression, so each row names just the faults it sets and the
  // others keep their defaults.
  auto faults = [](auto set) {
    testing_support::Faults f;
    set(f);
    return f;
  };
  // In the row with reads of 12 bytes, the first read ends after the CR of "A=1" and the second
  // after the "D" of "D=4". The third fails, so A, B and C are complete and stay, while the lone
  // "D" must not become an entry. A failing close is reported when nothing failed before it; the
  // entries loaded by then remain.
  const Row rows[] = {
      {"open fails", faults([](auto& f) { f.failOpen = true; }), "[TAGS]\r\nA=1\r\n",
       "Can't open .INI file!", ""},
      {"first read fails", faults([](auto& f) { f.failReadNumber = 1; }), "[TAGS]\r\nA=1\r\n",
       "Can't read .INI file!", ""},
      {"later read fails, earlier entries stay",
       faults([](auto& f) { f.failReadNumber = 3; f.shortReads = {12}; }),
       "[TAGS]\r\nA=1\r\nB=2\r\nC=3\r\nD=4\r\n", "Can't read .INI file!", "A=1|B=2|C=3|"},
      {"close fails", faults([](auto& f) { f.failInputClose = true; }), "[TAGS]\r\nA=1\r\n",
       "Can't close .INI file!", "A=1|"},
      {"format error beats close error", faults([](auto& f) { f.failInputClose = true; }),
       "A=1\r\n", "Invalid format of INI file", ""},
      {"read error beats close error",
       faults([](auto& f) { f.failInputClose = true; f.failReadNumber = 1; }), "[TAGS]\r\n",
       "Can't read .INI file!", ""},
  };
  for (const Row& row : rows) {
    SetUp();
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    EXPECT_EQ(Load(row.file, fs), row.error) << row.name;
    EXPECT_EQ(Listing(tables_.Tags), row.tags) << row.name;
    // What was read before the failure is indexed.
    for (const INIArray::Entry item : tables_.Tags) EXPECT_TRUE(tables_.Tags.Find(item.Name)) << row.name;
    // The file is closed whatever happened, once it was opened.
    EXPECT_EQ(fs.inputCloses, row.faults.failOpen ? 0 : 1) << row.name;
  }
}

TEST_F(LoadINIFileTest, LoadingTwiceDoublesTablesAndLookupsStay) {
  const std::string file = "[TAGS]\r\nBR=13,10\r\nP=13\r\n";
  ASSERT_EQ(Load(file), "");
  ASSERT_EQ(Load(file), "");
  // The second load adds duplicates behind the first ones rather than replacing them; the lookup
  // below must still give the bytes 13 and 10.
  EXPECT_EQ(Listing(tables_.Tags), "BR=13,10|P=13|BR=13,10|P=13|");
  ASSERT_TRUE(tables_.Tags.Find("BR").has_value());
  EXPECT_EQ(*tables_.Tags.Find("BR"), "\r\n");
}

// The lines of "[SYMBOLS]" are set aside in the block that holds them and
// read at the first look at that table. What is read must be what a reading
// line by line gives: a file read a byte at a time sets nothing aside.
TEST_F(LoadINIFileTest, SymbolLinesSetAsideReadAsTheyStand) {
  // 40 letters push the line past the 30 bytes that the common entry forms stay within.
  const std::string longName(40, 'n');
  struct Row {
    const char* name;
    std::string file;
    bool setAside;  // lines wait unread after the load
  };
  // The rows marked false leave nothing waiting at all, earlier complete lines included: in
  // "A=1\r\nB=2" without a line end, A is read during the load too. The second row is used again
  // by its index after the loop, so rows put before it shift that check.
  const Row rows[] = {
      {"one section", "[SYMBOLS]\r\namp=38\r\nlt=60\r\n", true},
      {"sections taking turns, first entry wins",
       "[SYMBOLS]\r\nA=1\r\n[TAGS]\r\nB=2\r\n[SYMBOLS]\r\na=3\r\nC=4\r\n", true},
      {"header after blanks and a LF", "[SYMBOLS]\r\nA=1\r\n\n \t[tags]\r\nB=2\r\n", true},
      {"'[' lines that head nothing",
       "[SYMBOLS]\r\nX[=1\r\n[X]=2\r\n  [Y\r\n[TAGS] ; c\r\n[TAGS]x\r\nZ=3\r\n", true},
      {"a header after a LF alone is inside a line", "[SYMBOLS]\r\nA=1\n[TAGS]\r\nB=2\r\n", true},
      {"CR alone ends lines", "[SYMBOLS]\rA=1\rB=2\r[TAGS]\rC=3\r", true},
      {"comments, blank lines, long and odd lines",
       "[SYMBOLS]\r\n; c\r\n\r\n " + longName + " = 1, $42 ; x\r\nq = 300, 7\r\n=5\r\nnothing\r\n", true},
      {"Ctrl-Z ends the file", "[SYMBOLS]\r\nA=1\r\nB=2\r\nC\x1a=3\r\nD=4\r\n", false},
      {"Ctrl-Z after a line end", "[SYMBOLS]\r\nA=1\r\nB=2\r\n\x1a\r\nC=3\r\n", true},
      {"last line without a line end read with the rest", "[SYMBOLS]\r\nA=1\r\nB=2", false},
      {"last line ended by CR alone read with the rest", "[SYMBOLS]\r\nA=1\r\nB=2\r", false},
      {"header and nothing after it", "[TAGS]\r\nA=1\r\n[SYMBOLS]\r\n", false},
  };
  for (const Row& row : rows) {
    SetUp();
    FaultFileSystem byteByByte(platform::RealFileSystem());
    // This pass makes the reference listing and lookups. The check that nothing waits unread shows
    // that it really took the line-by-line road.
    byteByByte.faults.shortReads = {1};
    ASSERT_EQ(Load(row.file, byteByByte), "") << row.name;
    EXPECT_FALSE(tables_.Symbols.HasUnreadLines()) << row.name;
    const std::string tags = Listing(tables_.Tags), symbols = Listing(tables_.Symbols);
    // What each name finds, and a few names no entry has.
    std::vector<std::pair<std::string, std::optional<std::string>>> finds;
    for (const INIArray::Entry item : tables_.Symbols) {
      // Tries the name, the name with a letter added and the name without its first letter. The
      // row with "=5" has an empty name, for which substr(1) would throw, hence the start at 0.
      for (const std::string& key : {std::string(item.Name), std::string(item.Name) + "Q", std::string(item.Name.substr(item.Name.empty() ? 0 : 1))}) {
        const std::optional<std::string_view> found = tables_.Symbols.Find(key);
        // The value is copied into a string because Find returns a view, and the tables are
        // replaced before the values are compared.
        finds.emplace_back(key, found ? std::optional<std::string>(std::string(*found)) : std::nullopt);
      }
    }

    SetUp();
    ASSERT_EQ(Load(row.file), "") << row.name;
    EXPECT_EQ(tables_.Symbols.HasUnreadLines(), row.setAside) << row.name;
    // Lookups find what a reading of every line finds; the first few names
    // read no more than the line each needs.
    for (std::size_t i = 0; i < finds.size(); ++i) {
      const auto& [key, expected] = finds[i];
      const std::optional<std::string_view> found = tables_.Symbols.Find(key);
      EXPECT_EQ(found.has_value(), expected.has_value()) << row.name << ": " << key;
      if (found && expected) {
        EXPECT_EQ(*found, *expected) << row.name << ": " << key;
      }
      // Eight lookups, whether they find a name or not, must leave the waiting lines waiting. From
      // the ninth on the table may read them all, and the test accepts either state.
      if (i < 8) {
        EXPECT_EQ(tables_.Symbols.HasUnreadLines(), row.setAside) << row.name << ": " << key;
      }
    }
    // Loads afresh because the lookups above may have read the waiting lines, and the walk over
    // the table has to start from the unread state.
    SetUp();
    ASSERT_EQ(Load(row.file), "") << row.name;
    // Tags is listed before the unread state is asked about, which shows that walking one table
    // does not make another read its lines.
    EXPECT_EQ(Listing(tables_.Tags), tags) << row.name;
    EXPECT_EQ(tables_.Symbols.HasUnreadLines(), row.setAside) << row.name;
    EXPECT_EQ(Listing(tables_.Symbols), symbols) << row.name;
    EXPECT_FALSE(tables_.Symbols.HasUnreadLines()) << row.name;
  }
  // A lookup reads them too, and the first entry of a name wins.
  SetUp();
  ASSERT_EQ(Load(rows[1].file), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  ASSERT_TRUE(tables_.Symbols.Find("A").has_value());
  EXPECT_EQ(*tables_.Symbols.Find("A"), "\x01");
  // A, a and C are all one letter long, whatever the case they are written in.
  EXPECT_EQ(tables_.Symbols.MaxNameLength(), 1u);
}

// The lines that may hold a name are picked by the name's first two bytes,
// upper-cased, eight lines at a time: among many lines that share those bytes
// or only the first (like the numeric names of the default file), each of a
// few names finds what a reading of every line finds, while the lines stay
// set aside.
TEST_F(LoadINIFileTest, NamesFoundAmongLinesSharingTheirFirstBytes) {
  std::string file = "[SYMBOLS]\r\n";
  for (int i = 0; i < 40; ++i) file += "#" + std::to_string(8000 + i * 7) + "=" + std::to_string(i) + "\r\n";
  file += "#x27=39\r\nxa=1\r\n  xB = 2\r\nXb=3\r\nx=4\r\nX=5\r\nx\t;6\r\n#8=8\r\n";
  for (int i = 0; i < 20; ++i) file += "#80" + std::to_string(i) + "=1" + std::to_string(i) + "\r\n";
  const std::vector<std::string> keys[] = {
      {"#8133", "XB", "X", "#8", "#X27", "#8019", "XA", "#80"},
      {"#", "", "#8273", "XC", "#800", "#8016", "XBX", "#8000"},
  };
  FaultFileSystem byteByByte(platform::RealFileSystem());
  byteByByte.faults.shortReads = {1};
  ASSERT_EQ(Load(file, byteByByte), "");
  ASSERT_FALSE(tables_.Symbols.HasUnreadLines());
  std::vector<std::vector<std::optional<std::string>>> expected;
  for (const auto& names : keys) {
    expected.emplace_back();
    for (const std::string& key : names) {
      const std::optional<std::string_view> found = tables_.Symbols.Find(key);
      expected.back().push_back(found ? std::optional<std::string>(std::string(*found)) : std::nullopt);
    }
  }
  EXPECT_EQ(expected[0][1], std::optional<std::string>("\x02"));  // "  xB = 2", before "Xb=3"
  EXPECT_EQ(expected[0][2], std::optional<std::string>("\x04"));
  for (std::size_t k = 0; k < std::size(keys); ++k) {
    SetUp();
    ASSERT_EQ(Load(file), "");
    for (std::size_t i = 0; i < keys[k].size(); ++i) {
      const std::optional<std::string_view> found = tables_.Symbols.Find(keys[k][i]);
      EXPECT_EQ(found ? std::optional<std::string>(std::string(*found)) : std::nullopt, expected[k][i]) << keys[k][i];
      EXPECT_TRUE(tables_.Symbols.HasUnreadLines()) << keys[k][i];
    }
  }
}

// Lines set aside in one block are read before the lines of the next, and
// those read before a failure stay.
TEST_F(LoadINIFileTest, SymbolLinesSetAsideKeepTheirPlaceAcrossBlocks) {
  const std::string file = "[SYMBOLS]\r\nA=1\r\nB=2\r\n[TAGS]\r\nT=9\r\n[SYMBOLS]\r\nA=3\r\nC=4\r\n";
  // The sizes put the first cut at telling places of the file: 16 right after "A=1" and its line
  // end, 21 after "B=2", 30 one byte into "T=9", and 40 inside the second symbols header.
  for (std::size_t size : {16, 21, 30, 40}) {
    SetUp();
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults.shortReads = {size};
    ASSERT_EQ(Load(file, fs), "") << size;
    EXPECT_EQ(Listing(tables_.Symbols), "A=1|B=2|A=3|C=4|") << size;
    EXPECT_EQ(*tables_.Symbols.Find("A"), "\x01") << size;
    EXPECT_EQ(Listing(tables_.Tags), "T=9|") << size;
  }
  SetUp();
  FaultFileSystem fs(platform::RealFileSystem());
  fs.faults.shortReads = {16};  // "[SYMBOLS]\r\nA=1\r\n", then the failure
  fs.faults.failReadNumber = 2;
  EXPECT_EQ(Load(file, fs), "Can't read .INI file!");
  // The error left the load after the first block had been set aside; its line must still be there
  // to read when the table is walked below.
  EXPECT_TRUE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|");
  EXPECT_EQ(*tables_.Symbols.Find("A"), "\x01");
}

// Lines set aside by one load come before those of the next.
TEST_F(LoadINIFileTest, SecondLoadAddsAfterLinesSetAside) {
  ASSERT_EQ(Load("[SYMBOLS]\r\nA=1\r\n"), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  // "B=3" has no line end and is read during the load, so the waiting "A=1" has to be read before
  // it or the order would turn round.
  ASSERT_EQ(Load("[SYMBOLS]\r\nA=2\r\nB=3"), "");
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|A=2|B=3|");
  // Add takes the value as raw bytes, so "4" is listed as 52, while "D=5" from a file becomes the
  // byte 5. Adding E after the last load checks that D, set aside by that load, keeps its place
  // before it.
  tables_.Symbols.Add({"C", "4"});
  ASSERT_EQ(Load("[SYMBOLS]\r\nD=5\r\n"), "");
  tables_.Symbols.Add({"E", "6"});
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|A=2|B=3|C=52|D=5|E=54|");
}

// ReadSetAside reads every line set aside, in its place; the values found
// among them before stay valid; and the table it leaves is one that threads
// read at once, all seeing it whole.
TEST_F(LoadINIFileTest, ReadSetAsideLeavesAWholeTableThatThreadsShare) {
  std::string file = "[SYMBOLS]\r\n";
  for (int i = 0; i < 2000; ++i) file += "N" + std::to_string(i) + "=" + std::to_string(i % 256) + "\r\n";
  ASSERT_EQ(Load(file), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  const std::optional<std::string_view> early = tables_.Symbols.Find("N1000");
  ASSERT_TRUE(early.has_value());
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  tables_.Symbols.ReadSetAside();
  EXPECT_FALSE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(*early, std::string(1, static_cast<char>(1000 % 256)));
  // A second load sets its lines aside after these; the first answers stay.
  ASSERT_EQ(Load("[SYMBOLS]\r\nN1000=1\r\nM=2\r\n"), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  const std::optional<std::string_view> second = tables_.Symbols.Find("M");
  tables_.Symbols.ReadSetAside();
  EXPECT_EQ(*early, std::string(1, static_cast<char>(1000 % 256)));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, "\x02");
  ASSERT_EQ(tables_.Symbols.Count(), 2002u);

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, t, &wrong] {
      for (int i = t; i < 2000; i += 4) {
        const std::string key = "N" + std::to_string(i);
        const std::optional<std::string_view> value = tables_.Symbols.Find(key);
        if (!value || *value != std::string(1, static_cast<char>(i % 256))) ++wrong;
      }
      if (tables_.Symbols.Count() != 2002 || tables_.Symbols.NameLengthBound() != 5) ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The index must answer exactly what a scan from the first entry answers.
TEST(INIArray, FindAgreesWithAScanFromTheFirstEntry) {
  // The fixed seed and the plain remainders give the same names and keys on every run, so a
  // failure can be repeated.
  std::mt19937 rng(7);
  INIArray table;
  std::vector<INIItem> all;
  for (int i = 0; i < 3000; ++i) {
    // Names have 0 to 3 letters out of A, B and C, which makes 40 possible names for 3000 entries.
    // Most entries are therefore duplicates, and each value is the entry's number, so a wrong pick
    // among equals shows.
    std::string name(rng() % 4, 'A');
    for (char& ch : name) ch = static_cast<char>('A' + rng() % 3);
    INIItem item{name, std::to_string(i)};
    all.push_back(item);
    table.Add(item);
  }
  ASSERT_EQ(table.Count(), all.size());
  // Keys run to five letters and may hold a D, so lookups also meet names that are too long or
  // hold a letter no entry has.
  for (int len = 0; len <= 5; ++len) {
    for (int k = 0; k < 30; ++k) {
      std::string key(static_cast<std::size_t>(len), 'A');
      for (char& ch : key) ch = static_cast<char>('A' + rng() % 4);
      // Stays null when no entry has the name; otherwise it points at the value of the first one,
      // as the scan stops there.
      const std::string* expected = nullptr;
      for (const INIItem& item : all)
        if (item.Name == key) {
          expected = &item.Value;
          break;
        }
      const std::optional<std::string_view> found = table.Find(key);
      ASSERT_EQ(!found, expected == nullptr) << key;
      if (found) {
        EXPECT_EQ(*found, *expected) << key;
      }
    }
  }
  EXPECT_EQ(table.MaxNameLength(), 3u);
}

}  // namespace
