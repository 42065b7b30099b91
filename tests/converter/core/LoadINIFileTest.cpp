// The configuration file's reading and checking: lines, headers, entries,
// values, read sizes, and the failures LoadINIFile reports.
#include <string>
#include <vector>

#include "converter/core/Rules.h"
#include "tests/converter/core/LoaderFixture.h"

namespace {

using loader_test::Listing;
using loader_test::LoadINIFileTest;
using testing_support::FaultFileSystem;
using testing_support::WriteFile;

// Feeds small INI texts to the loader through the fixture's Load and compares two things: the
// error text, empty on success, and the tables, which Listing flattens into strings such as
// "BR=13,10|" with value bytes in decimal. The tests are table-driven, and the rows of LoadCases
// run twice, once with ordinary reads and once with the reads cut short. Loading appends to
// whatever tables_ holds, so a loop over rows calls SetUp before each load; without it, entries of
// one row would show up in the listing of the next. Faults are injected through a FaultFileSystem
// wrapped around the real one.
struct LoadCase {
  const char* name;
  std::string file;
  std::string tags;
  std::string symbols;
  std::string error;
};

// Shared by the plain test and the short-read test, so a row added here is checked under both.
// Each row gives the file's bytes, the expected listings of Tags and Symbols, and the error text.
// The listings are compared on failing rows as well.
const std::vector<LoadCase>& LoadCases() {
  // Static because callers get a reference; the rows are built once, at the first call. The row
  // with NUL bytes passes an explicit length, since building a string from a plain literal would
  // stop at the first NUL. Its 16 bytes are the 15 written out plus the literal's own terminator,
  // so that file ends in a lone NUL after the last line end, which must add no entry.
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
    // The framework calls SetUp once per test, not once per row, hence the call by hand.
    SetUp();
    EXPECT_EQ(Load(c.file), c.error) << c.name;
    EXPECT_EQ(Listing(tables_.Tags), c.tags) << c.name;
    EXPECT_EQ(Listing(tables_.Symbols), c.symbols) << c.name;
  }
}

// Where the blocks of the file end must not matter (a CR at the end of one
// block and its LF at the start of the next, for one).
TEST_F(LoadINIFileTest, ResultDoesNotDependOnReadSizes) {
  // Each pattern limits how many bytes a read returns. With reads of 7, a file starting
  // "[TAGS]\r\n" splits as "[TAGS]\r" and "\n...", so the LF must still be taken as part of the
  // line end and not as the first byte of the next line.
  for (std::vector<std::size_t> pattern : {std::vector<std::size_t>{1}, {2}, {3, 1}, {7}}) {
    for (const LoadCase& c : LoadCases()) {
      SetUp();
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = pattern;
      // Only the first number of the pattern is printed, so a failure under {3, 1} is reported as
      // "reads of 3".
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
  // Each pair is a line and its listing. A value that is not wholly a number from 0 to 255 is
  // dropped by itself and its neighbours stay: "1 2,3" gives 3, and "255,256,999" gives 255. The
  // alphabet rows are 29, 30 and 31 bytes long, one on each side of the limit and one on it; the
  // row of numbers from 1 to 13 is 31 bytes, and the one starting with "=" is 30.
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
    // 0 leaves the reads uncut; 1 delivers the file a byte at a time.
    for (std::size_t pieces : {std::size_t{0}, std::size_t{1}}) {
      SetUp();
      FaultFileSystem fs(platform::RealFileSystem());
      if (pieces) fs.faults.shortReads = {pieces};
      // The "dup" entry after the tested line shows that reading resumes at the right byte: a line
      // end misjudged by one would spoil this entry or lose it.
      const std::string file = "[TAGS]\r\n" + line + after + "dup=9" + after;
      EXPECT_EQ(Load(file, fs), "") << line;
      EXPECT_EQ(Listing(tables_.Tags), listing + "DUP=9|") << line << " / reads of " << pieces;
      // Find returns an optional, so value_or turns a missing entry into a readable mismatch. The
      // value itself is the single byte 9, not the digit '9'.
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
  // Blanks around a header are ignored, but those inside the brackets count: "[PRE ]" is no header
  // and becomes an entry of the section then open, here Tags.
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
    // No row has a "[SYMBOLS]" header, so anything listed here went to the wrong table.
    EXPECT_EQ(Listing(tables_.Symbols), "") << c.name;
    EXPECT_EQ(Listing(tables_.SkipTags), c.skip) << c.name;
    EXPECT_EQ(Listing(tables_.PreTags), c.pre) << c.name;
  }
}

// "[RULES]" switches HTML's own rules on; a name that is no rule is as
// wrong as an entry before any header, and stops the reading there.
TEST_F(LoadINIFileTest, RulesSection) {
  struct Case {
    const char* name;
    std::string file;
    std::string rules, error;
  };
  // In the failing rows the entries before the bad line stay and those after it are not read:
  // QUOTES=1 after COMMENT=1 is missing from the listing. FALLBACK is the exception to numeric
  // values. Its text is kept byte by byte, with case unchanged and with the blanks and the comment
  // cut off, so "Windows-1250" lists as 87 for 'W', 105 for 'i' and so on.
  const Case cases[] = {
      {"every rule", "[RULES]\r\ncomments = 1\r\nQUOTES=1 ; on\r\nReferences = 0\r\nnumeric\r\n",
       "COMMENTS=1|QUOTES=1|REFERENCES=0|NUMERIC=|", ""},
      {"beside the tables", "[TAGS]\r\nA=1\r\n[rules]\r\nCOMMENTS=1\r\n[TAGS]\r\nB=2\r\n", "COMMENTS=1|", ""},
      {"an unknown rule", "[RULES]\r\nCOMMENTS=1\r\nCOMMENT=1\r\nQUOTES=1\r\n", "COMMENTS=1|",
       "Invalid format of INI file"},
      {"a header with a comment is no rule", "[RULES]\r\n[RULES] ; c\r\n", "", "Invalid format of INI file"},
      {"FALLBACK's value is text", "[RULES]\r\nCHARSET=1\r\nfallback =  Windows-1250 ; cz\r\n",
       "CHARSET=1|FALLBACK=87,105,110,100,111,119,115,45,49,50,53,48|", ""},
      {"FALLBACK that names no character set", "[RULES]\r\nFALLBACK = latin-2\r\nCHARSET=1\r\n", "",
       "Invalid format of INI file"},
      {"FALLBACK without a value", "[RULES]\r\nFALLBACK\r\n", "", "Invalid format of INI file"},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(Load(c.file), c.error) << c.name;
    EXPECT_EQ(Listing(tables_.RuleEntries), c.rules) << c.name;
  }
  SetUp();
  ASSERT_EQ(Load("[RULES]\r\nCOMMENTS=1\r\nNUMERIC=0\r\n"), "");
  // RulesOf turns the entries into switches. An entry alone does not switch a rule on: NUMERIC=0
  // is present and still reads as false, the same as QUOTES and CHARSET, which have no entry.
  const Rules rules = RulesOf(tables_.RuleEntries);
  EXPECT_TRUE(rules.comments);
  EXPECT_FALSE(rules.numeric);
  EXPECT_FALSE(rules.quotes);
  EXPECT_FALSE(rules.charset);
  SetUp();
  ASSERT_EQ(Load("[RULES]\r\nCHARSET=1\r\nFALLBACK=koi8-r\r\n"), "");
  EXPECT_TRUE(RulesOf(tables_.RuleEntries).charset);
  EXPECT_EQ(RulesOf(tables_.RuleEntries).fallback, "koi8-r");
}

TEST_F(LoadINIFileTest, MissingFilesAndFolders) {
  // An empty path, a blank one, a missing file and a folder all give the same message.
  for (const std::string& path : {std::string(""), std::string("   "), dir_ / "none.INI",
                                  dir_.path().string()}) {
    try {
      LoadINIFile(path, tables_, platform::RealFileSystem());
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << "loaded " << path;
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), ".INI file does not exists!") << path;
    }
  }
  // A path with blanks around it is found.
  WriteFile(dir_ / "a.INI", "[TAGS]\r\nA=1\r\n");
  LoadINIFile(" \t" + (dir_ / "a.INI") + "  ", tables_, platform::RealFileSystem());
  // There is no SetUp after the failed loads above, so this also shows that they left nothing in
  // Tags.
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
  // Starts from default Faults and lets the row's lambda change only the fields it cares about, so
  // a row reads as the list of what goes wrong.
  auto faults = [](auto set) {
    testing_support::Faults f;
    set(f);
    return f;
  };
  // In the row where the third read fails, two reads of 12 bytes deliver 24: the header takes 8,
  // and A, B and C take 5 each, which makes 23. The last byte is the "D" of an unfinished line,
  // and it must not become an entry. The final two rows combine failures: the error met while
  // reading is reported, not the one from closing.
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

// A second load adds to the tables and does not replace them, so entries repeat in file order.
TEST_F(LoadINIFileTest, LoadingTwiceDoublesTablesAndLookupsStay) {
  const std::string file = "[TAGS]\r\nBR=13,10\r\nP=13\r\n";
  ASSERT_EQ(Load(file), "");
  ASSERT_EQ(Load(file), "");
  EXPECT_EQ(Listing(tables_.Tags), "BR=13,10|P=13|BR=13,10|P=13|");
  // Stops the test before the next line would dereference an empty optional.
  ASSERT_TRUE(tables_.Tags.Find("BR").has_value());
  EXPECT_EQ(*tables_.Tags.Find("BR"), "\r\n");
}

}  // namespace
