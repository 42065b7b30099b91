// The lines of the character entities that a load sets aside unread: what
// lookups find among them, their place in the table, and ReadSetAside.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/converter/core/LoaderFixture.h"

namespace {

using loader_test::Listing;
using testing_support::FaultFileSystem;

class SymbolLinesSetAside : public loader_test::LoadINIFileTest {};

// The lines of "[SYMBOLS]" are set aside in the block that holds them and
// read at the first look at that table. What is read must be what a reading
// line by line gives: a file read a byte at a time sets nothing aside.
TEST_F(SymbolLinesSetAside, ReadAsTheyStand) {
  const std::string longName(40, 'n');
  struct Row {
    const char* name;
    std::string file;
    bool setAside;  // lines wait unread after the load
  };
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
    byteByByte.faults.shortReads = {1};
    ASSERT_EQ(Load(row.file, byteByByte), "") << row.name;
    EXPECT_FALSE(tables_.Symbols.HasUnreadLines()) << row.name;
    const std::string tags = Listing(tables_.Tags), symbols = Listing(tables_.Symbols);
    // What each name finds, and a few names no entry has.
    std::vector<std::pair<std::string, std::optional<std::string>>> finds;
    for (const INIArray::Entry item : tables_.Symbols) {
      for (const std::string& key : {std::string(item.Name), std::string(item.Name) + "Q", std::string(item.Name.substr(item.Name.empty() ? 0 : 1))}) {
        const std::optional<std::string_view> found = tables_.Symbols.Find(key);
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
      if (i < 8) {
        EXPECT_EQ(tables_.Symbols.HasUnreadLines(), row.setAside) << row.name << ": " << key;
      }
    }
    SetUp();
    ASSERT_EQ(Load(row.file), "") << row.name;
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
  EXPECT_EQ(tables_.Symbols.MaxNameLength(), 1u);
}

// The lines that may hold a name are picked by the name's first two bytes,
// upper-cased, sixteen lines at a time: among many lines that share those bytes
// or only the first (like the numeric names of the default file), each of a
// few names finds what a reading of every line finds, while the lines stay
// set aside.
TEST_F(SymbolLinesSetAside, NamesFoundAmongLinesSharingTheirFirstBytes) {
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
TEST_F(SymbolLinesSetAside, KeepTheirPlaceAcrossBlocks) {
  const std::string file = "[SYMBOLS]\r\nA=1\r\nB=2\r\n[TAGS]\r\nT=9\r\n[SYMBOLS]\r\nA=3\r\nC=4\r\n";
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
  EXPECT_TRUE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|");
  EXPECT_EQ(*tables_.Symbols.Find("A"), "\x01");
}

// Lines set aside by one load come before those of the next.
TEST_F(SymbolLinesSetAside, ASecondLoadAddsAfterThem) {
  ASSERT_EQ(Load("[SYMBOLS]\r\nA=1\r\n"), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  ASSERT_EQ(Load("[SYMBOLS]\r\nA=2\r\nB=3"), "");
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|A=2|B=3|");
  tables_.Symbols.Add({"C", "4"});
  ASSERT_EQ(Load("[SYMBOLS]\r\nD=5\r\n"), "");
  tables_.Symbols.Add({"E", "6"});
  EXPECT_EQ(Listing(tables_.Symbols), "A=1|A=2|B=3|C=52|D=5|E=54|");
}

// A value found among the lines set aside stays valid, bytes and all, as
// long as the table: after those lines are read, and after a second load has
// set its own aside and they are read too.
TEST_F(SymbolLinesSetAside, ValuesFoundAmongThemStayValid) {
  ASSERT_EQ(Load("[SYMBOLS]\r\n; no entries yet\r\n\r\n"), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  EXPECT_FALSE(tables_.Symbols.Find("A").has_value());
  tables_.Symbols.ReadSetAside();
  ASSERT_FALSE(tables_.Symbols.HasUnreadLines());
  ASSERT_EQ(Load("[SYMBOLS]\r\nA=1,2\r\nB=3\r\n"), "");
  ASSERT_TRUE(tables_.Symbols.HasUnreadLines());
  const std::optional<std::string_view> a = tables_.Symbols.Find("A");
  ASSERT_TRUE(a.has_value());
  EXPECT_TRUE(tables_.Symbols.HasUnreadLines());  // one line read, not all
  tables_.Symbols.ReadSetAside();
  EXPECT_FALSE(tables_.Symbols.HasUnreadLines());
  EXPECT_EQ(*a, "\x01\x02");
  EXPECT_EQ(Listing(tables_.Symbols), "A=1,2|B=3|");
  EXPECT_EQ(tables_.Symbols.Find("A").value_or("none"), "\x01\x02");
  EXPECT_FALSE(tables_.Symbols.Find("C").has_value());
}

// ReadSetAside reads every line set aside, in its place; the values found
// among them before stay valid; and the table it leaves is one that threads
// read at once, all seeing it whole.
TEST_F(SymbolLinesSetAside, ReadSetAsideLeavesAWholeTableThatThreadsShare) {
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

}  // namespace
