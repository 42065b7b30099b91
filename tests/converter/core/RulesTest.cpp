// The rules of [RULES]: each switched on alone, a table of cases, converted
// with whole blocks and with reads of a few bytes, so that a block boundary
// falls everywhere in them, and through the reference scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/core/Rules.h"
#include "converter/reference/ReferenceScan.h"
#include "converter/core/engine.h"
#include "platform/FileSystem.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct RuleCase {
  const char* rules;  // the names switched on, separated by blanks
  std::string source;
  std::string text;   // what the scan writes, before the final CR LF
};

const std::vector<RuleCase>& Cases() {
  static const std::vector<RuleCase> cases = {
      // Without a rule: the scan as it is.
      {"", "a<!--x-->b", "a{!--x--}b"},
      {"", "AT&T and R&D;", "AT{T} and R"},
      {"", "<a title=\"x>y\">z", "y\">z"},
      // COMMENTS
      {"COMMENTS", "a<!--x-->b", "ab"},
      {"COMMENTS", "a<!--<b>X</b>-->b", "ab"},
      {"COMMENTS", "<!--[if lte IE 11]><div>Old browser</div><![endif]-->text", "text"},
      {"COMMENTS", "a<!-->b", "ab"},
      {"COMMENTS", "a<!--->b", "ab"},
      {"COMMENTS", "a<!---->b", "ab"},
      {"COMMENTS", "a<!-- x --!>b", "ab"},
      {"COMMENTS", "a<!-- x --!-->b", "ab"},
      {"COMMENTS", "a<!--!>x-->b", "ab"},
      {"COMMENTS", "a<!-- - -- x -->b", "ab"},
      {"COMMENTS", "a<!-x>b<br>", "ab\r\n"},
      {"COMMENTS", "a<!b>c", "ac"},
      {"COMMENTS", "a<!-- never closed <b>", "a"},
      {"COMMENTS", "a<!-", "a"},
      // QUOTES
      {"QUOTES", "<span id=\"CMAKE_<LANG>_DIRS\">x", "x"},
      {"QUOTES", "<a title='x>y'>z", "z"},
      {"QUOTES", "<a title = \"x>y\" b>z", "z"},
      {"QUOTES", "<a x=y\"z>w", "w"},
      {"QUOTES", "<a x\"y>z", "z"},
      {"QUOTES", "<a title=\"x\"y>z<b>", "z{b}"},
      {"QUOTES", "<br title=\">\">x", "\r\nx"},
      {"QUOTES", "<b title=\"never closed>text", "{b}"},
      {"QUOTES", "<b title=\"one\"two=\"three>four\">five", "{b}five"},
      // REFERENCES
      {"REFERENCES", "AT&T and R&D;", "AT{T} and R&D;"},
      {"REFERENCES", "References & Borrowing", "References & Borrowing"},
      {"REFERENCES", "in_first(pList, &pVal);", "in_first(pList, &pVal);"},
      {"REFERENCES", "?mode=ro&cache=private", "?mode=ro&cache=private"},
      {"REFERENCES", "&amp; &amp &AMP;x", "& & &x"},
      {"REFERENCES", "&t;&T", "{T}{T}"},
      {"REFERENCES", "&amp<b>", "&{b}"},
      {"REFERENCES", "&&amp;", "&&"},
      {"REFERENCES", "a&", "a&"},
      {"REFERENCES", "&#39;&#x41;&#1046;", "'&#x41;&#1046;"},
      {"REFERENCES", "&#;&#x;&#xg", "&#;&#x;&#xg"},
      {"REFERENCES", "&verylongnamethatnotableholds;", "&verylongnamethatnotableholds;"},
      // NUMERIC (with REFERENCES)
      {"REFERENCES NUMERIC", "&#x2212;&#1046;&#263;", "\xE2\x88\x92\xD0\x96\xC4\x87"},
      {"REFERENCES NUMERIC", "&#x1F600;", "\xF0\x9F\x98\x80"},
      {"REFERENCES NUMERIC", "&#0039;&#39;&#x41", "''A"},
      {"REFERENCES NUMERIC", "&#0;&#xD800;&#x110000;&#99999999999999;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"REFERENCES NUMERIC", "&#x80;&#x81;&#150;", "\xE2\x82\xAC\xC2\x81\xE2\x80\x93"},
      {"REFERENCES NUMERIC", "&#000000000000000000000065;", "A"},
  };
  return cases;
}

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_.Tags.Add({"BR", "\r\n"});
    base_.Tags.Add({"B", "{b}"});
    base_.Tags.Add({"!--X--", "{!--x--}"});
    base_.Symbols.Add({"AMP", "&"});
    base_.Symbols.Add({"T", "{T}"});
    base_.Symbols.Add({"#39", "'"});
  }

  // The fixture's tables with the rules of `c` switched on.
  void TablesFor(const RuleCase& c, Tables& tables) {
    for (const auto& item : base_.Tags) tables.Tags.Add(item.Name, item.Value);
    for (const auto& item : base_.Symbols) tables.Symbols.Add(item.Name, item.Value);
    const std::string names = c.rules;
    for (std::size_t at = 0; at < names.size();) {
      std::size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      tables.RuleEntries.Add(names.substr(at, end - at), "\x01");
      at = end + 1;
    }
  }

  std::string Convert(const RuleCase& c, const std::vector<std::size_t>& reads) {
    Tables tables;
    TablesFor(c, tables);
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults.shortReads = reads;
    WriteFile(dir_ / "in.htm", c.source);
    try {
      ConvertFile(dir_ / "in.htm", dir_ / "out.txt", cmMarkup, tables, fs);
    } catch (const ENotValid& e) {
      return std::string("error: ") + e.what();
    }
    return ReadFile(dir_ / "out.txt");
  }

  TempDir dir_;
  Tables base_;
};

TEST_F(RulesTest, EachRuleReadsAsHtmlDoes) {
  for (const RuleCase& c : Cases()) {
    const std::string expected = c.text.empty() ? "" : c.text + "\r\n";
    for (const std::vector<std::size_t>& reads :
         {std::vector<std::size_t>{}, {1}, {2}, {3}, {5, 1, 7}}) {
      EXPECT_EQ(Convert(c, reads), expected) << "[" << c.rules << "] " << c.source << ", reads of " << reads.size();
    }
    Tables tables;
    TablesFor(c, tables);
    EXPECT_EQ(reference::ReferenceMarkup(c.source, tables), expected) << "the reference, [" << c.rules << "] " << c.source;
  }
}

TEST(Rules, AnEntryOfZeroLeavesARuleOff) {
  INIArray entries;
  entries.Add("COMMENTS", std::string(1, '\0'));
  entries.Add("QUOTES", "\x01");
  entries.Add("QUOTES", std::string(1, '\0'));  // the first entry of a name wins
  const Rules rules = RulesOf(entries);
  EXPECT_FALSE(rules.comments);
  EXPECT_TRUE(rules.quotes);
  EXPECT_FALSE(rules.references);
  EXPECT_TRUE(IsRuleName("NUMERIC"));
  EXPECT_FALSE(IsRuleName("NUMBERS"));
}

}  // namespace
