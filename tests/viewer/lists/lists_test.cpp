// The item tables, the line reader of the two list files and the three rules.
#include "viewer/lists/lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/viewer/lists/FailingStream.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // FileName, Text

std::string Bytes(std::size_t count, char byte) { return std::string(count, byte); }

// The tables and MenuEntryCount are globals shared by the tests, and menu loads append to them, so
// each test here must start from emptied tables. Suites that load lists derive from this fixture
// to get the same reset.
class ViewerListsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetItemTables(); }
  void TearDown() override { ResetItemTables(); }

  // Copies entries from up to but not including to, so the result outlives a later
  // ResetItemTables. Neither bound is checked against the table, so a caller must stay within its
  // capacity.
  static Entries Menu(int from, int to) {
    Entries entries;
    for (int k = from; k < to; ++k) entries.emplace_back(MenuEntries[k].FileName, MenuEntries[k].Text);
    return entries;
  }
  // Reads from index 0 for as many entries as the caller asks. The count is usually what a load
  // returned, but may be larger, to look at what an earlier load left behind.
  static std::vector<std::string> Categories(int count) {
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) texts.push_back(DropDownEntries[k].Text);
    return texts;
  }
};

// The name becomes the end of the generated test's name, so it must be unique in its list and made
// of letters and digits. The file is a std::string, so it can hold a zero byte.
struct MenuCase {
  const char* name;
  std::string file;
  Entries expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase. Without it a failure would dump the raw content of the case.
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

// TestWithParam would bring in a second Test base, so the parameter interface is mixed into the
// fixture instead.
class ViewerMenuFileTest : public ViewerListsTest, public ::testing::WithParamInterface<MenuCase> {};

// The first semicolon splits a line: "a.htm;b;c" gives the name "a.htm" and the text "b;c". A line
// without one is all file name with an empty text, and blanks on either side are kept.
TEST_P(ViewerMenuFileTest, LoadsTheEntriesOfEachLine) {
  const MenuCase& c = GetParam();
  std::istringstream source(c.file, std::ios::in | std::ios::binary);

  const int stored = LoadMenuEntries(source);

  // The fixture emptied the table, so the number this load returns must also be the total. The
  // count is checked against the returned value before it is used as the range to compare.
  EXPECT_EQ(stored, static_cast<int>(c.expected.size()));
  EXPECT_EQ(MenuEntryCount, stored);
  EXPECT_EQ(Menu(0, MenuEntryCount), c.expected);
  // Entries past the loaded ones keep their empty texts.
  EXPECT_EQ(Menu(MenuEntryCount, MenuEntryCount + 2), (Entries{{"", ""}, {"", ""}}));
}

// 127 bytes is the longest line that still loads, and its line end does not count: the same line
// followed by CR LF loads too.
const std::string k127 = Bytes(121, 'd');  // "p.htm;" + 121 bytes: a line of 127 bytes
const std::string k128 = Bytes(122, 'd');  // the same line one byte longer

// A line ends at LF, and one CR directly before it is dropped, so "Fire\r\r\n" keeps one CR and a
// CR at the end of the file stays text. In Line127AndLoneCrEndsTheLoad the CR is not followed by
// LF, so it counts as the 128th byte. A line that is too long is not stored and nothing after it
// is read. An empty file gives no entry, while an empty line gives an empty one. NulByteKept
// passes the length 11 because a plain literal would be cut at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerMenuFileTest,
    ::testing::Values(
        MenuCase{"Empty", "", {}},
        MenuCase{"OneLine", "a.htm;Fire\n", {{"a.htm", "Fire"}}},
        MenuCase{"LastLineWithoutLineEnd", "a.htm;Fire\nb.htm;Water", {{"a.htm", "Fire"}, {"b.htm", "Water"}}},
        MenuCase{"CrLf", "a.htm;Fire\r\nb.htm;Water\r\n", {{"a.htm", "Fire"}, {"b.htm", "Water"}}},
        MenuCase{"CrLfLastLineWithoutLineEnd", "a.htm;Fire\r\nb.htm;Water", {{"a.htm", "Fire"}, {"b.htm", "Water"}}},
        MenuCase{"SemicolonInDescription", "a.htm;b;c\n", {{"a.htm", "b;c"}}},
        MenuCase{"EmptyFileName", ";Fire\n", {{"", "Fire"}}},
        MenuCase{"EmptyText", "a.htm;\n", {{"a.htm", ""}}},
        MenuCase{"OnlySemicolon", ";\n", {{"", ""}}},
        MenuCase{"NoSemicolonIsAllFileName", "a.htm\nb.htm;Fire\n", {{"a.htm", ""}, {"b.htm", "Fire"}}},
        MenuCase{"EmptyLine", "\na.htm;Fire\n", {{"", ""}, {"a.htm", "Fire"}}},
        MenuCase{"EmptyLineCrLf", "\r\n\r\n", {{"", ""}, {"", ""}}},
        MenuCase{"BlanksKept", " a.htm ; Fire \n", {{" a.htm ", " Fire "}}},
        MenuCase{"LoneCrIsText", "a\rb.htm;Fi\rre\n", {{"a\rb.htm", "Fi\rre"}}},
        MenuCase{"CrBeforeCrLf", "a.htm;Fire\r\r\n", {{"a.htm", "Fire\r"}}},
        MenuCase{"CrAtEndOfFile", "a.htm;Fire\r", {{"a.htm", "Fire\r"}}},
        MenuCase{"HighBytesUndecoded", "\xe0.htm;\xcf\xee\xe6\xe0\xf0\n", {{"\xe0.htm", "\xcf\xee\xe6\xe0\xf0"}}},
        MenuCase{"NulByteKept", std::string("a.htm;F\0re\n", 11), {{"a.htm", std::string("F\0re", 4)}}},
        MenuCase{"Line127", "p.htm;" + k127 + "\nq.htm;x\n", {{"p.htm", k127}, {"q.htm", "x"}}},
        MenuCase{"Line127CrLf", "p.htm;" + k127 + "\r\nq.htm;x\r\n", {{"p.htm", k127}, {"q.htm", "x"}}},
        MenuCase{"Line127AtEndOfFile", "p.htm;" + k127, {{"p.htm", k127}}},
        MenuCase{"Line128EndsTheLoad", "a.htm;Fire\np.htm;" + k128 + "\nq.htm;x\n", {{"a.htm", "Fire"}}},
        MenuCase{"Line128AtEndOfFile", "a.htm;Fire\np.htm;" + k128, {{"a.htm", "Fire"}}},
        MenuCase{"Line127AndLoneCrEndsTheLoad", "a.htm;Fire\np.htm;" + k127 + "\rx\n", {{"a.htm", "Fire"}}},
        MenuCase{"LongLineFirst", "p.htm;" + Bytes(500, 'd') + "\na.htm;Fire\n", {}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return info.param.name; });

// Each expected string is a whole line, since a category has no file name to split off.
struct DropDownCase {
  const char* name;
  std::string file;
  std::vector<std::string> expected;
};

void PrintTo(const DropDownCase& c, std::ostream* os) { *os << c.name; }

class ViewerDropDownFileTest : public ViewerListsTest, public ::testing::WithParamInterface<DropDownCase> {};

// The drop-down load shares the menu file's line rules but not the split at the semicolon.
TEST_P(ViewerDropDownFileTest, LoadsOneCategoryPerLine) {
  const DropDownCase& c = GetParam();
  std::istringstream source(c.file, std::ios::in | std::ios::binary);

  const int stored = LoadDropDownEntries(source);

  EXPECT_EQ(Categories(stored), c.expected);
  // There is no global count to compare with here, so the entry just after the returned number
  // must still be empty. The menu count must stay at 0, as this load fills the other table only.
  EXPECT_EQ(DropDownEntries[stored].Text, "");
  EXPECT_EQ(MenuEntryCount, 0);
}

// An empty line takes a place of its own: "Fire\n\nWater\n" fills entries 0, 1 and 2, with entry 1
// empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerDropDownFileTest,
    ::testing::Values(DropDownCase{"Empty", "", {}},
                      DropDownCase{"Lines", "Fire\nWater\n", {"Fire", "Water"}},
                      DropDownCase{"CrLfWithoutLastLineEnd", "Fire\r\nWater", {"Fire", "Water"}},
                      DropDownCase{"SemicolonIsText", "x;y\n", {"x;y"}},
                      DropDownCase{"EmptyLine", "Fire\n\nWater\n", {"Fire", "", "Water"}},
                      DropDownCase{"Line127", Bytes(127, 'c') + "\nFire\n", {Bytes(127, 'c'), "Fire"}},
                      DropDownCase{"Line128EndsTheLoad", "Fire\n" + Bytes(128, 'c') + "\nWater\n", {"Fire"}}),
    [](const ::testing::TestParamInfo<DropDownCase>& info) { return info.param.name; });

TEST_F(ViewerListsTest, CrLfAndLfFilesLoadTheSameEntries) {
  std::string lf;
  // Every seventh text is empty and the others hold a second semicolon and 0 to 99 further bytes.
  // The longest line, for k = 299, has 12 + 5 + 99 = 116 bytes, which keeps the whole file under
  // the limit of 127.
  for (int k = 0; k < 300; ++k) {
    lf += "page" + std::to_string(k) + ".htm;" + (k % 7 == 0 ? "" : "Item;" + Bytes(k % 100, 'x')) + "\n";
  }
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::istringstream lfSource(lf, std::ios::binary);
  std::istringstream crlfSource(crlf, std::ios::binary);

  ASSERT_EQ(LoadMenuEntries(lfSource), 300);
  const Entries fromLf = Menu(0, 300);
  // Menu loads append, so without this reset the second file would land behind the first, and the
  // last check would compare the first load with itself.
  ResetItemTables();
  ASSERT_EQ(LoadMenuEntries(crlfSource), 300);

  EXPECT_EQ(Menu(0, 300), fromLf);
}

// The line of 200 bytes stops the load after one entry. The stream is left failed and not moved on
// to the next line, so a second load from it returns 0 although "b.htm;Water" follows.
TEST_F(ViewerListsTest, LongLineLeavesTheStreamFailed) {
  std::istringstream source("a.htm;Fire\n" + Bytes(200, 'x') + "\nb.htm;Water\n", std::ios::binary);

  EXPECT_EQ(LoadMenuEntries(source), 1);

  EXPECT_TRUE(source.fail());
  EXPECT_EQ(LoadMenuEntries(source), 0);
  EXPECT_EQ(MenuEntryCount, 1);
}

// An ifstream whose open failed is in the failed state from the start, and both loaders must treat
// that as an empty list. The folder in the path must not exist in the working directory.
TEST_F(ViewerListsTest, MissingFilesYieldNothing) {
  std::ifstream menu("no such folder/menu_items.txt", std::ios::binary);
  std::ifstream dropDown("no such folder/drop_down_items.txt", std::ios::binary);

  EXPECT_EQ(LoadMenuEntries(menu), 0);
  EXPECT_EQ(LoadDropDownEntries(dropDown), 0);

  EXPECT_EQ(MenuEntryCount, 0);
  EXPECT_EQ(MenuEntries[0].Text, "");
  EXPECT_EQ(DropDownEntries[0].Text, "");
}

// The returned number covers one load: the second menu load returns 1 while MenuEntryCount rises
// to 3.
TEST_F(ViewerListsTest, MenuLoadsAppendWhileDropDownLoadsStartAtZero) {
  std::istringstream menu1("a.htm;A\nb.htm;B\n", std::ios::binary);
  std::istringstream menu2("c.htm;C\n", std::ios::binary);
  std::istringstream drop1("Fire\nWater\n", std::ios::binary);
  std::istringstream drop2("Earth\n", std::ios::binary);

  EXPECT_EQ(LoadMenuEntries(menu1), 2);
  EXPECT_EQ(LoadMenuEntries(menu2), 1);
  EXPECT_EQ(LoadDropDownEntries(drop1), 2);
  EXPECT_EQ(LoadDropDownEntries(drop2), 1);

  EXPECT_EQ(Menu(0, MenuEntryCount), (Entries{{"a.htm", "A"}, {"b.htm", "B"}, {"c.htm", "C"}}));
  // Looks one entry past what the second load returned. "Earth" replaced "Fire" at index 0, and
  // "Water" remains from the first load because a shorter list does not clear the rest.
  EXPECT_EQ(Categories(2), (std::vector<std::string>{"Earth", "Water"}));
}

// The same bytes go through both loaders, so the two expectations differ only by the split:
// "a.htm;A" is a pair for the menu and a single text for the drop-down.
struct ReadErrorCase {
  const char* name;
  std::string before;  // the bytes read before the error
  Entries menu;        // what the menu load keeps
  std::vector<std::string> categories;  // what the drop-down load keeps of the same bytes
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

class ViewerReadErrorTest : public ViewerListsTest, public ::testing::WithParamInterface<ReadErrorCase> {};

// A read error ends the load like the end of the file: no exception, the
// lines before it stay, the line it cuts is dropped, and the entries agree
// with the count in every block size.
TEST_P(ViewerReadErrorTest, KeepsTheLinesBeforeTheErrorAndThrowsNothing) {
  const ReadErrorCase& c = GetParam();
  // The block size sets where the buffer has to be refilled. With 1 every byte is a refill, with 3
  // "a.htm;A\n" is cut inside the name and again before the "A", and 8191 holds each case whole,
  // so the error comes on the second fill.
  for (std::size_t block : {std::size_t{1}, std::size_t{3}, std::size_t{8191}}) {
    SCOPED_TRACE("block " + std::to_string(block));
    // SetUp runs once per test, not per round, so the entries of the previous block size must be
    // removed here.
    ResetItemTables();
    // Each loader needs a stream of its own, because the first load leaves its stream bad.
    FailingStream menu(c.before, block);
    FailingStream dropDown(c.before, block);

    int stored = -1;
    int categories = -1;
    ASSERT_NO_THROW(stored = LoadMenuEntries(menu));
    ASSERT_NO_THROW(categories = LoadDropDownEntries(dropDown));

    EXPECT_EQ(stored, static_cast<int>(c.menu.size()));
    EXPECT_EQ(MenuEntryCount, stored);
    // Compares one entry more than was loaded. The added empty pair shows that the line cut by the
    // error left no half-filled entry behind the count.
    EXPECT_EQ(Menu(0, MenuEntryCount + 1), [&] {
      Entries e = c.menu;
      e.emplace_back("", "");
      return e;
    }());
    EXPECT_EQ(Categories(categories), c.categories);
    EXPECT_EQ(DropDownEntries[categories].Text, "");
    // bad() is narrower than fail(): the end of the file or a set failbit alone does not make it
    // true, so this tells a read error from a line that is too long.
    EXPECT_TRUE(menu.bad());
    EXPECT_TRUE(dropDown.bad());
    // The stream stays bad: a further load takes nothing from it.
    EXPECT_EQ(LoadMenuEntries(menu), 0);
    EXPECT_EQ(MenuEntryCount, stored);
  }
}

// InsideALine shows the difference from a normal end of file: there a last line without LF is
// stored, here "b.htm;B" is dropped because the read broke before its end was known. A trailing CR
// does not complete the line either. In AfterAnEmptyLine the second LF had already ended an empty
// line, so that entry counts.
INSTANTIATE_TEST_SUITE_P(
    Lines, ViewerReadErrorTest,
    ::testing::Values(
        ReadErrorCase{"AtTheStart", "", {}, {}},
        ReadErrorCase{"AfterWholeLines", "a.htm;A\nb.htm;B\n", {{"a.htm", "A"}, {"b.htm", "B"}}, {"a.htm;A", "b.htm;B"}},
        ReadErrorCase{"InsideALine", "a.htm;A\nb.htm;B", {{"a.htm", "A"}}, {"a.htm;A"}},
        ReadErrorCase{"AfterACarriageReturn", "a.htm;A\r\nb.htm;B\r", {{"a.htm", "A"}}, {"a.htm;A"}},
        ReadErrorCase{"AfterAnEmptyLine", "a.htm;A\n\n", {{"a.htm", "A"}, {"", ""}}, {"a.htm;A", ""}}),
    [](const ::testing::TestParamInfo<ReadErrorCase>& info) { return info.param.name; });

// Real files that open but cannot be read: a folder of the list's name, and a
// link to a file whose every read fails.
TEST_F(ViewerListsTest, FilesThatOpenButCannotBeReadYieldNothing) {
  testing_support::TempDir folder;
  // Linux lets a folder be opened for reading and fails only the read itself, so the stream opens
  // and then breaks on its first fill.
  std::filesystem::create_directory(folder / "menu_items.txt");
  std::filesystem::create_directory(folder / "drop_down_items.txt");
  // Reading this file at offset 0 asks for the process's memory at address 0, which is normally
  // not mapped, so the read fails. Removing the temporary folder deletes the link and not its
  // target.
  std::filesystem::create_symlink("/proc/self/mem", folder / "mem_items.txt");

  for (const char* name : {"menu_items.txt", "mem_items.txt"}) {
    SCOPED_TRACE(name);
    std::ifstream menu(folder / name, std::ios::binary);
    // Must hold before the load is judged: a stream that never opened would also return 0, and
    // that is the case of MissingFilesYieldNothing.
    ASSERT_TRUE(menu.is_open()) << "Linux opens it as a stream";
    EXPECT_EQ(LoadMenuEntries(menu), 0);
    EXPECT_TRUE(menu.bad());
  }
  for (const char* name : {"drop_down_items.txt", "mem_items.txt"}) {
    SCOPED_TRACE(name);
    std::ifstream dropDown(folder / name, std::ios::binary);
    ASSERT_TRUE(dropDown.is_open());
    EXPECT_EQ(LoadDropDownEntries(dropDown), 0);
    EXPECT_TRUE(dropDown.bad());
  }
  EXPECT_EQ(MenuEntryCount, 0);
  EXPECT_EQ(MenuEntries[0].FileName, "");
  EXPECT_EQ(DropDownEntries[0].Text, "");
}

// More lines than a table holds: the load stops at its capacity.
TEST_F(ViewerListsTest, MenuLoadStopsWhenTheTableIsFull) {
  std::string file;
  for (int k = 0; k < kMenuEntryCapacity + 5; ++k) file += std::to_string(k) + ".htm;Item " + std::to_string(k) + "\n";
  std::istringstream source(file, std::ios::binary);
  // A fresh, healthy stream, so that the 0 it yields comes from the full table and not from the
  // state the first stream was left in.
  std::istringstream more("x.htm;X\n", std::ios::binary);

  EXPECT_EQ(LoadMenuEntries(source), kMenuEntryCapacity);
  EXPECT_EQ(LoadMenuEntries(more), 0);

  EXPECT_EQ(MenuEntryCount, kMenuEntryCapacity);
  // Lines are numbered from 0, so the last entry must carry capacity - 1. A higher number would
  // mean that one of the five surplus lines had overwritten it.
  EXPECT_EQ(MenuEntries[kMenuEntryCapacity - 1].FileName, std::to_string(kMenuEntryCapacity - 1) + ".htm");
  EXPECT_EQ(MenuEntries[kMenuEntryCapacity - 1].Text, "Item " + std::to_string(kMenuEntryCapacity - 1));
}

TEST_F(ViewerListsTest, DropDownLoadStopsWhenTheTableIsFull) {
  std::string file;
  for (int k = 0; k < kDropDownEntryCapacity + 5; ++k) file += "Category " + std::to_string(k) + "\n";
  std::istringstream source(file, std::ios::binary);

  // The returned number is the only count this table offers. The entry after it is not checked
  // here, unlike in the other drop-down tests, because that index would lie past the capacity.
  EXPECT_EQ(LoadDropDownEntries(source), kDropDownEntryCapacity);

  EXPECT_EQ(DropDownEntries[kDropDownEntryCapacity - 1].Text, "Category " + std::to_string(kDropDownEntryCapacity - 1));
}

struct MatchCase {
  std::string rowText, category;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << '"' << c.rowText << "\" vs \"" << c.category << '"';
}

// The rule gets both texts as arguments and the cases load no list, so this suite does without the
// table reset of ViewerListsTest.
class ViewerMatchesCategoryTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ViewerMatchesCategoryTest, ComparesEveryByte) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(MatchesCategory(c.rowText, c.category), c.matches);
}

// Letter case, a trailing blank, a leftover CR and a mere prefix each prevent a match, and an
// empty category matches an empty text only. The last pair has an explicit length of 3 because it
// differs after a zero byte, where a C string comparison would already have stopped and called the
// texts equal.
INSTANTIATE_TEST_SUITE_P(Rule, ViewerMatchesCategoryTest,
                         ::testing::Values(MatchCase{"Fire", "Fire", true}, MatchCase{"Fire", "fire", false},
                                           MatchCase{"Fire ", "Fire", false}, MatchCase{"Fire", "Fire ", false},
                                           MatchCase{"Fire", "Fir", false}, MatchCase{"", "", true},
                                           MatchCase{"", "Fire", false}, MatchCase{"Fire\r", "Fire", false},
                                           MatchCase{"\xcf\xee", "\xcf\xee", true}, MatchCase{"\xcf\xee", "\xef\xee", false},
                                           MatchCase{std::string("a\0b", 3), std::string("a\0c", 3), false}));

struct LabelCase {
  int n;
  std::string text, label;
};

// Prints the size in place of the text, since one case has a text of 500 bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.n << ", " << c.text.size() << " bytes"; }

class ViewerFilteredRowLabelTest : public ::testing::TestWithParam<LabelCase> {};

// The label is the number in decimal, " - " and the unchanged text, and the separator stays when
// the text is empty. The line limit of the list files does not apply: 7 with 126 bytes gives 4 +
// 126 = 130, and 19999 with 500 bytes gives 8 + 500 = 508.
TEST_P(ViewerFilteredRowLabelTest, NumbersTheRow) {
  const LabelCase& c = GetParam();
  EXPECT_EQ(FilteredRowLabel(c.n, c.text), c.label);
}

// A label longer than 127 bytes is built whole.
INSTANTIATE_TEST_SUITE_P(Rule, ViewerFilteredRowLabelTest,
                         ::testing::Values(LabelCase{1, "Fire", "1 - Fire"}, LabelCase{12, "x", "12 - x"},
                                           LabelCase{20000, "Fire", "20000 - Fire"}, LabelCase{3, "", "3 - "},
                                           LabelCase{1, "a;b", "1 - a;b"},
                                           LabelCase{7, Bytes(126, 'y'), "7 - " + Bytes(126, 'y')},
                                           LabelCase{19999, Bytes(500, 'z'), "19999 - " + Bytes(500, 'z')}));

struct PathCase {
  std::string fileName, path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.fileName << '"'; }

class ViewerPagePathTest : public ::testing::TestWithParam<PathCase> {};

// The name is joined to the folder as it stands. An empty name gives the folder with its closing
// backslash, and subfolders, blanks and ".." remain in the path unresolved.
TEST_P(ViewerPagePathTest, AppendsTheNameToTheDataFolder) {
  EXPECT_EQ(PagePath(GetParam().fileName), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Rule, ViewerPagePathTest,
                         ::testing::Values(PathCase{"a.htm", "C:\\Data\\Brisvane\\a.htm"},
                                           PathCase{"", "C:\\Data\\Brisvane\\"},
                                           PathCase{"sub\\b c.html", "C:\\Data\\Brisvane\\sub\\b c.html"},
                                           PathCase{"..\\x.htm", "C:\\Data\\Brisvane\\..\\x.htm"}));

}  // namespace
