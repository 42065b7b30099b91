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
  const char* rules;  // the names switched on, separated by blanks; NAME=N gives byte N
  std::string source;
  std::string text;   // what the scan writes, before the final CR LF
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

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
      // Without WHITESPACE the text's blanks and line breaks are as ever.
      {"", "a  b\r\n\tc<br>", "a  b   c\r\n"},
      {"", "<li><p>item</p>", "\r\n  * \r\nitem\r\n"},
      // WHITESPACE: runs of blanks mid-line, at the start and end of lines.
      {"WHITESPACE", "as the    application\t\tfile \r\n format", "as the application file format"},
      {"WHITESPACE", " \r\n\t lead and trail \t\r\n ", "lead and trail"},
      {"WHITESPACE", "a   <br>   b  <br>  c", "a\r\nb\r\nc"},
      {"WHITESPACE", "aaaaaaaaaaaaaaa bbbbbbbbbbbbbbb  c\tddddddddddddddddd\r\ne f <br>g",
       "aaaaaaaaaaaaaaa bbbbbbbbbbbbbbb c ddddddddddddddddd e f\r\ng"},
      {"WHITESPACE", "<br>x" + std::string(40, ' ') + "y" + std::string(17, ' '), "x y"},
      {"WHITESPACE", "a <b> x <b>y", "a {b} x {b}y"},
      {"WHITESPACE", "a<b>x", "a{b}x"},
      {"WHITESPACE", "a < b &amp;  c &t;", "a < b & c {T}"},
      {"WHITESPACE", "a\x1a b", "a\r b"},
      // Lines of blanks, runs of empty lines: one empty line at most, none
      // at the start or the end.
      {"WHITESPACE", "<p>a</p>\n   \n\t\n<p>b</p>", "a\r\n\r\nb"},
      {"WHITESPACE", "a<br><br><br><br><br>b", "a\r\n\r\nb"},
      {"WHITESPACE", "a<br> <br> \n <br>\t<br>b", "a\r\n\r\nb"},
      {"WHITESPACE", "<br><br> <p> a</p><br><br> ", "a"},
      {"WHITESPACE", "<br> \n <p></p>", ""},
      {"WHITESPACE EMPTYLINES=0", "a<br><br><br>b", "a\r\nb"},
      {"WHITESPACE EMPTYLINES=2", "a<br><br><br><br><br>b", "a\r\n\r\n\r\nb"},
      {"WHITESPACE EMPTYLINES=2", "a<br><br>b", "a\r\n\r\nb"},
      // A line break of LF alone is written so, and so are the ones before a
      // line when the last one read had no CR.
      {"WHITESPACE", "a<lf>b<br>c<br><lf>d", "a\nb\r\nc\n\nd"},
      // A table's bytes stay as they are: its blanks at the start or the
      // end of a line, a tab a text blank runs into.
      {"WHITESPACE", "a<dd>", "a\r\n    "},
      {"WHITESPACE", "<tr><td> a <td> b ", "\ta\tb"},
      {"WHITESPACE", "x<li> item", "x\r\n  * item"},
      {"WHITESPACE", "<li><p>item</p>", "  * \r\nitem"},
      // [PRE] text keeps its blanks and its lines.
      {"WHITESPACE", "<pre>  a  \n\n\n  b  </pre> c  d", "  a  \r\n\r\n\r\n  b  \r\nc d"},
      {"WHITESPACE EMPTYLINES=0", "a<pre>x\n\n\ny</pre>", "a\r\nx\r\n\r\n\r\ny"},
      // ... but its last line break, a value's, are one: a line break.
      {"WHITESPACE", "<p>a</p><pre>x\n</pre><p>y", "a\r\n\r\nx\r\n\r\ny"},
      {"WHITESPACE", "x <pre>\n\ty &amp; z \n\n</pre>", "x\r\n\ty & z "},
      {"WHITESPACE", "<pre>\n\n\nx", "x"},
      {"WHITESPACE", "x <pre>&amp;</pre>", "x\r\n&"},
      {"WHITESPACE REFERENCES NUMERIC", "a&#32;&#32;b<pre>&#32;&#32;</pre>", "a b\r\n  "},
      // BULLETS (with WHITESPACE): a bullet or an indent on the line of the
      // item's first words, past a paragraph or a division that opens it.
      {"WHITESPACE BULLETS", "a<ul><li><p>item</p></li><li><div>two</div></ul>b",
       "a\r\n\r\n  * item\r\n\r\n  * two\r\n\r\nb"},
      {"WHITESPACE", "a<ul><li><p>item</p></li><li><div>two</div></ul>b",
       "a\r\n\r\n  * \r\nitem\r\n\r\n  * \r\ntwo\r\n\r\nb"},
      {"WHITESPACE BULLETS", "<dl><dt>term<dd><p>definition</p></dl>", "term\r\n    definition"},
      {"WHITESPACE BULLETS", "<li> \n <p> \n item", "  * item"},
      {"WHITESPACE BULLETS", "<li><br><br>item", "  * item"},
      {"WHITESPACE BULLETS", "<li><b>x", "  * {b}x"},
      // The text's blank after a line break that a bullet waits past starts
      // a line: it is not written.
      {"WHITESPACE BULLETS", "<li><b><br> x", "  * {b}x"},
      {"WHITESPACE BULLETS", "<li><b> <br>x", "  * {b}x"},
      {"WHITESPACE BULLETS", "<li><b> x", "  * {b} x"},
      {"WHITESPACE BULLETS", "<li><p><b> x", "  * {b} x"},
      {"WHITESPACE BULLETS", "<b> <b>x", "{b} {b}x"},
      {"WHITESPACE BULLETS", "<tr><td>a<td>b<tr><td><p>c", "\ta\tb\r\n\tc"},
      // A nested list starts its own line; an item with no words before the
      // next item, a nested list or the end writes no bullet, and none of
      // the line breaks after it.
      {"WHITESPACE BULLETS", "<li>a<ul><li>b</ul>", "  * a\r\n\r\n  * b"},
      {"WHITESPACE BULLETS", "<li><ul><li>b</ul>", "  * b"},
      {"WHITESPACE BULLETS", "<li><li>b", "  * b"},
      {"WHITESPACE BULLETS", "a<li><li><li>b", "a\r\n  * b"},
      {"WHITESPACE BULLETS", "a<li> <br><br> <li>b", "a\r\n  * b"},
      {"WHITESPACE BULLETS", "a<li>", "a"},
      {"WHITESPACE BULLETS", "a<li><br><br>", "a"},
      {"WHITESPACE BULLETS", "<li>", ""},
      // ... but bytes that joined the bullet, a reference's say, stay.
      {"WHITESPACE BULLETS REFERENCES", "<li>&amp;<li>b", "  * &\r\n  * b"},
      {"WHITESPACE BULLETS REFERENCES", "<li><p>&amp;<p><li><p>b", "  * &\r\n\r\n  * b"},
      {"WHITESPACE BULLETS", "a<li><b>", "a\r\n  * {b}"},
      // A line of a table's bytes that ends a block is joined to nothing.
      {"WHITESPACE BULLETS", "a<hr>b", "a\r\n----\r\nb"},
      {"WHITESPACE BULLETS", "<li><hr>text", "  * \r\n----\r\ntext"},
      {"WHITESPACE BULLETS", "<h1>Title</h1><p>x", "Title\r\n\r\nx"},
      {"WHITESPACE BULLETS", "<li><h1>Title</h1>", "  * Title"},
      // What is held back is bounded: a value longer than a prefix is
      // written as it comes, and so is a prefix that would grow past it.
      {"WHITESPACE BULLETS", "a<long><p>b", "a\r\n" + std::string(40, 'L') + "\r\nb"},
      {"WHITESPACE BULLETS", "<li>" + Repeat("<b>", 20) + "<p>x", "  * " + Repeat("{b}", 20) + "\r\nx"},
      {"WHITESPACE BULLETS", "<li>" + Repeat("<b>", 10) + "<p>x", "  * " + Repeat("{b}", 10) + "x"},
      // BULLETS alone changes nothing.
      {"BULLETS", "<li><p>item</p>", "\r\n  * \r\nitem\r\n"},
      // NUMBERS: an ordered list's items numbered where the bullet stands,
      // from its start attribute as HTML reads an integer.
      {"NUMBERS", "<ol><li>a<li>b</ol>", "\r\n\r\n  1. a\r\n  2. b\r\n"},
      {"WHITESPACE BULLETS NUMBERS", "<ol><li>a<li>b</ol>", "  1. a\r\n  2. b"},
      {"WHITESPACE BULLETS NUMBERS", "<ol start=3><li>a<li>b</ol>", "  3. a\r\n  4. b"},
      {"WHITESPACE BULLETS NUMBERS", "<OL START=\"10\"><li>a<li class=x>b</ol>", "  10. a\r\n  11. b"},
      {"WHITESPACE BULLETS NUMBERS", "<ol start='-2'><li>a<li>b<li>c</ol>", "  -2. a\r\n  -1. b\r\n  0. c"},
      {"WHITESPACE BULLETS NUMBERS",
       "<ol start=x><li>a</ol><ol start=\"\"><li>b</ol><ol start=\" 7th\"><li>c</ol><ol start=+5><li>d</ol>",
       "  1. a\r\n\r\n  1. b\r\n\r\n  7. c\r\n\r\n  5. d"},
      {"WHITESPACE BULLETS NUMBERS", "<ol start=0005><li>a</ol><ol start=- 3><li>b</ol><ol start=99999999999><li>c</ol>",
       "  5. a\r\n\r\n  1. b\r\n\r\n  1. c"},
      // The range of a 32-bit integer: past its end a start is none, and
      // the last number stays.
      {"WHITESPACE BULLETS NUMBERS",
       "<ol start=2147483647><li>a<li>b</ol><ol start=-2147483648><li>c</ol><ol start=2147483648><li>d</ol>",
       "  2147483647. a\r\n  2147483647. b\r\n\r\n  -2147483648. c\r\n\r\n  1. d"},
      // The first start counts, an empty one too; other attributes' names
      // and values are not it.
      {"WHITESPACE BULLETS NUMBERS",
       "<ol reversed start=2 start=5><li>a</ol><ol start start=5><li>b</ol><ol data-start=4 title=\"start=6\"><li>c</ol>",
       "  2. a\r\n\r\n  1. b\r\n\r\n  1. c"},
      {"WHITESPACE BULLETS NUMBERS QUOTES", "<ol title='a>b' start=4><li>c</ol>", "  4. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ol title='a>b' start=4><li>c</ol>", "b' start=4>\r\n  1. c"},
      // Nested lists count on their own; a closing tag closes its own kind
      // (and the lists in it), or nothing without one open.
      {"WHITESPACE BULLETS NUMBERS", "<ol><li>a<ol><li>b<li>c</ol><li>d</ol>", "  1. a\r\n\r\n  1. b\r\n  2. c\r\n\r\n  2. d"},
      {"WHITESPACE BULLETS NUMBERS", "<ul><li>a<ol><li>b<li>c</ol><li>d</ul>", "  * a\r\n\r\n  1. b\r\n  2. c\r\n\r\n  * d"},
      {"WHITESPACE BULLETS NUMBERS", "<ol><li>a<ul><li>b</ul><li>c</ol>", "  1. a\r\n\r\n  * b\r\n\r\n  2. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ul><li>a</ol><li>b</ul></ol><ol><li>c", "  * a\r\n\r\n  * b\r\n\r\n  1. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ol><li>a<ul><li>b</ol><li>c", "  1. a\r\n\r\n  * b\r\n\r\n  * c"},
      {"WHITESPACE BULLETS NUMBERS", "<li>a<ol start=4></ol><li>b", "  * a\r\n\r\n  * b"},
      {"WHITESPACE BULLETS NUMBERS", "<ol><li>a<menu><li>b</menu><li>c</ol>", "  1. a\r\n  * b\r\n  2. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ol start=5><li><p>para</p><li><ul><li>x</ul></ol>",
       "  5. para\r\n\r\n  * x"},  // an item without words writes no number
      // Eight levels are numbered; deeper, items get the bullet, and past
      // them a closing tag closes the innermost list whatever its kind.
      {"WHITESPACE BULLETS NUMBERS", Repeat("<ol><li>x", 9) + "<li>y</ol><li>z",
       Repeat("  1. x\r\n\r\n", 8) + "  * x\r\n  * y\r\n\r\n  2. z"},
      {"WHITESPACE BULLETS NUMBERS", Repeat("<ol><li>a", 8) + "<ol><li>b<ul><li>c</ol></ol><li>z</ul><li>w",
       Repeat("  1. a\r\n\r\n", 8) + "  * b\r\n\r\n  * c\r\n\r\n  2. z\r\n\r\n  3. w"},
      {"WHITESPACE BULLETS", "<ol><li>a<li>b</ol>", "  * a\r\n  * b"},
      // The list's type: letters or Roman numerals in their ranges, else digits.
      {"WHITESPACE BULLETS NUMBERS", "<ol type=a><li>a<li>b</ol><ol type=\"A\" start=26><li>c<li>d</ol>",
       "  a. a\r\n  b. b\r\n\r\n  Z. c\r\n  AA. d"},
      {"WHITESPACE BULLETS NUMBERS", "<ol type=a start=702><li>a<li>b</ol><ol type=a start=2147483647><li>c</ol>",
       "  zz. a\r\n  aaa. b\r\n\r\n  fxshrxw. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ol type=i start=3><li>a<li>b</ol><ol type=I start=3999><li>c<li>d</ol>",
       "  iii. a\r\n  iv. b\r\n\r\n  MMMCMXCIX. c\r\n  4000. d"},
      {"WHITESPACE BULLETS NUMBERS", "<ol type=a start=0><li>a</ol><ol type=i start=-1><li>b</ol><ol type=I start=1444><li>c</ol>",
       "  0. a\r\n\r\n  -1. b\r\n\r\n  MCDXLIV. c"},
      {"WHITESPACE BULLETS NUMBERS", "<ol type=x><li>a</ol><ol type=\"aa\"><li>b</ol><ol type=1 TYPE=a><li>c</ol><ol Type='A'><li>d</ol>",
       "  1. a\r\n\r\n  1. b\r\n\r\n  1. c\r\n\r\n  A. d"},
      {"WHITESPACE BULLETS NUMBERS", "<ol type=I><li>a<ol type=a start=4><li>b</ol><li>c</ol>",
       "  I. a\r\n\r\n  d. b\r\n\r\n  II. c"},
      // IMAGES: an image's alt text where it stands, quoted either way or
      // not at all; the first alt counts; none, or an empty one, writes nothing.
      {"IMAGES", "a<img src=x alt=\"Prev\">b", "aPrevb"},
      {"IMAGES", "<img alt='Up'>|<img alt=Home src=x>|<img alt=Next>", "Up|Home|Next"},
      {"IMAGES", "a<img src=x>b<img alt=\"\">c<img alt>d<img alt=>e<img alt = \"f\" >g", "abcdefg"},
      {"IMAGES", "<IMG ALT=\"X\"><img title=\"alt=no\" alt=yes><img src=\"a\" / alt=\"b\"/><img alt=\"x\"y>", "Xyesbx"},
      {"IMAGES", "<img alt=\"one\" alt=\"two\"><img alt alt=\"two\"><img alt= two>", "onetwo"},
      // Its references read as in text, with the rules that are on; a plain
      // reference's name ends at the value's end too.
      {"IMAGES REFERENCES", "<img alt=\"R&D &amp; x&t;&#39;\">", "R&D & x{T}'"},
      {"IMAGES REFERENCES NUMERIC", "<img alt=\"&#x41;&#66\">|<img alt=&amp;x&amp>", "AB|&x&"},
      {"IMAGES", "<img alt=\"a&amp;b\"><img alt=\"R&D dept\"><img alt=\"x&amp\"><img alt=x&amp><img alt='&t>'>",
       "a&bR deptx&x&{T}'>"},
      // A '>' in its quotes ends the tag unless QUOTES says it does not.
      {"IMAGES QUOTES", "<img alt=\"a>b\">c", "a>bc"},
      {"IMAGES", "<img alt=\"a>b\">c", "ab\">c"},
      // Its blanks are the text's: collapsed with WHITESPACE, kept in [PRE].
      {"IMAGES", "<img alt=\"a\tb\nc\">", "a b c"},
      {"IMAGES", "<img alt=\"a\x1a" "b\">", "a\rb"},
      {"WHITESPACE IMAGES", "a <img alt=\"  two   words \"> b<img alt=c>", "a two words bc"},
      {"IMAGES", "<pre><img alt=\"a  b\n\tc\"></pre>", "\r\na  b\r\n\tc\r\n"},
      {"WHITESPACE IMAGES", "x<pre><img alt=\"a  b\nc\"></pre>", "x\r\na  b\r\nc"},
      {"WHITESPACE BULLETS IMAGES", "<li><img alt=\"x\"> y", "  * x y"},
      {"IMAGES", "<script><img alt=x></script>y", "y"},
      // A tag that never ends: the alt text as far as it goes.
      {"IMAGES", "<img alt=\"never closed", "never closed"},
      {"IMAGES", "<img alt=\"a&amp", "a"},
      {"IMAGES REFERENCES", "<img alt=\"a&amp", "a&"},
      {"IMAGES", "<img alt=\"" + std::string(300, 'w') + "\">", std::string(300, 'w')},
      {"", "<img alt=\"x\">", ""},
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
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"P", "\r\n"}, {"/P", "\r\n"}, {"DIV", "\r\n"}, {"/DIV", "\r\n"}, {"UL", "\r\n"},
             {"/UL", "\r\n"}, {"OL", "\r\n"}, {"/OL", "\r\n"}, {"LI", "\r\n  * "}, {"DT", "\r\n"}, {"DD", "\r\n    "}, {"TR", "\r\n"},
             {"TD", "\t"}, {"LF", "\n"}, {"HR", "\r\n----\r\n"}, {"H1", "\r\n\r\n"}, {"/H1", "\r\n"},
             {"PRE", "\r\n"}, {"/PRE", "\r\n"}, {"LONG", "\r\n" + std::string(40, 'L')}})
      base_.Tags.Add({name, value});
    base_.PreTags.Add({"PRE", "\r\n"});
    base_.SkipTags.Add({"SCRIPT", ""});
  }

  // The fixture's tables with the rules of `c` switched on.
  void TablesFor(const RuleCase& c, Tables& tables) {
    for (const auto& item : base_.Tags) tables.Tags.Add(item.Name, item.Value);
    for (const auto& item : base_.Symbols) tables.Symbols.Add(item.Name, item.Value);
    for (const auto& item : base_.PreTags) tables.PreTags.Add(item.Name, item.Value);
    for (const auto& item : base_.SkipTags) tables.SkipTags.Add(item.Name, item.Value);
    const std::string names = c.rules;
    for (std::size_t at = 0; at < names.size();) {
      std::size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      const std::string entry = names.substr(at, end - at);
      const std::size_t equals = entry.find('=');
      if (equals == std::string::npos)
        tables.RuleEntries.Add(entry, "\x01");
      else
        tables.RuleEntries.Add(entry.substr(0, equals),
                               std::string(1, static_cast<char>(std::stoi(entry.substr(equals + 1)))));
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

// With NUMBERS, an item that [SKIP] or [PRE] lists is that element, in a
// list that numbers it or not, as the reference says.
TEST_F(RulesTest, AnItemThatSkipOrPreListsIsThatElement) {
  const RuleCase c{"WHITESPACE BULLETS NUMBERS", "x<ul><li>a  b</li>c</ul><ol><li>d  e</li>f</ol>", ""};
  for (const bool pre : {false, true}) {
    Tables tables;
    TablesFor(c, tables);
    if (pre)
      tables.PreTags.Add({"LI", "\r\n"});
    else
      tables.SkipTags.Add({"LI", ""});
    const std::string expected = reference::ReferenceMarkup(c.source, tables);
    EXPECT_EQ(expected.find(pre ? "a b" : "a"), std::string::npos) << expected;  // skipped, or kept as it is
    for (const std::vector<std::size_t>& reads : {std::vector<std::size_t>{}, {1}, {3}}) {
      FaultFileSystem fs(platform::RealFileSystem());
      fs.faults.shortReads = reads;
      WriteFile(dir_ / "in.htm", c.source);
      ConvertFile(dir_ / "in.htm", dir_ / "out.txt", cmMarkup, tables, fs);
      EXPECT_EQ(ReadFile(dir_ / "out.txt"), expected) << (pre ? "[PRE] LI" : "[SKIP] LI") << ", reads of " << reads.size();
    }
  }
}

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

// A [PRE] element's empty lines are all written, however many: past any
// bound of what a count of them could hold.
TEST_F(RulesTest, EveryEmptyLineOfPreIsWritten) {
  for (const std::size_t lines : {std::size_t{65534}, std::size_t{65535}, std::size_t{65536}, std::size_t{70000}}) {
    const RuleCase c{"WHITESPACE", "a<pre>\n" + std::string(lines, '\n') + "b", ""};
    const std::string expected = "a" + Repeat("\r\n", static_cast<int>(lines) + 1) + "b\r\n";
    Tables tables;
    TablesFor(c, tables);
    const std::string engine = Convert(c, {}), reference = reference::ReferenceMarkup(c.source, tables);
    EXPECT_TRUE(engine == expected) << lines << " line breaks: " << engine.size() << " bytes, not " << expected.size();
    EXPECT_TRUE(reference == expected) << lines << " line breaks: " << reference.size() << " bytes, not " << expected.size();
  }
}

// Text alone, words and the text's blanks in any order: its words, one
// blank between two, whatever the runs of blanks and wherever a block ends.
TEST_F(RulesTest, TextCollapsesToItsWords) {
  std::uint32_t seed = 7;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  // Mostly single blanks between words: stretches longer than sixteen bytes.
  static const char kBytes[] = {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b', ' ', ' ', ' ', '\t', '\r', '\n'};
  for (int i = 0; i < 200; ++i) {
    RuleCase c{"WHITESPACE", "", ""};
    const std::uint32_t length = next(120);
    for (std::uint32_t k = 0; k < length; ++k) c.source += kBytes[next(sizeof kBytes)];
    std::string words;
    for (std::size_t at = c.source.find_first_of("ab"); at != std::string::npos;) {
      const std::size_t end = std::min(c.source.find_first_not_of("ab", at), c.source.size());
      if (!words.empty()) words += ' ';
      words += c.source.substr(at, end - at);
      at = c.source.find_first_of("ab", end);
    }
    const std::string expected = words.empty() ? "" : words + "\r\n";
    for (const std::vector<std::size_t>& reads : {std::vector<std::size_t>{}, {1}, {3}, {17}})
      EXPECT_EQ(Convert(c, reads), expected) << "source " << testing::PrintToString(c.source);
  }
}

// NUMBERS: the bullet is the bytes of LI's value after its last line break,
// less the blanks and tabs around them; a value without one numbers nothing.
TEST_F(RulesTest, TheNumberTakesTheBulletsPlace) {
  struct ItemCase {
    std::string li;
    std::string text;
  };
  const ItemCase cases[] = {
      {"\r\n  * ", "\r\n  1. a\r\n  2. b"},
      {"\t-\t", "\t1.\ta\t2.\tb"},
      {"#", "1.a2.b"},
      {"\r\n\r\n  o  ", "\r\n\r\n  1.  a\r\n\r\n  2.  b"},
      {"\r\n(*)\r\n - ", "\r\n(*)\r\n 1. a\r\n(*)\r\n 2. b"},
      {"\r\n", "\r\na\r\nb"},
      {"\r\n \t ", "\r\n \t a\r\n \t b"},
  };
  for (const ItemCase& c : cases) {
    const RuleCase rule{"NUMBERS", "<ol><li>a<li>b", ""};
    Tables tables;
    tables.Tags.Add({"LI", c.li});
    tables.RuleEntries.Add({"NUMBERS", "\x01"});
    const std::string expected = c.text + "\r\n";
    FaultFileSystem fs(platform::RealFileSystem());
    WriteFile(dir_ / "in.htm", rule.source);
    for (const std::vector<std::size_t>& reads : {std::vector<std::size_t>{}, {1}, {2}}) {
      fs.faults.shortReads = reads;
      ConvertFile(dir_ / "in.htm", dir_ / "out.txt", cmMarkup, tables, fs);
      EXPECT_EQ(ReadFile(dir_ / "out.txt"), expected) << testing::PrintToString(c.li) << ", reads of " << reads.size();
    }
    EXPECT_EQ(reference::ReferenceMarkup(rule.source, tables), expected) << "the reference, " << testing::PrintToString(c.li);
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
  EXPECT_EQ(rules.emptyLines, 1);  // without the entry
  entries.Add("EMPTYLINES", std::string(1, '\0'));
  EXPECT_EQ(RulesOf(entries).emptyLines, 0);
  EXPECT_TRUE(IsRuleName("NUMERIC"));
  EXPECT_TRUE(IsRuleName("EMPTYLINES"));
  EXPECT_TRUE(IsRuleName("NUMBERS"));
  EXPECT_TRUE(IsRuleName("IMAGES"));
  EXPECT_FALSE(IsRuleName("NUMBER"));
  EXPECT_FALSE(IsRuleName("IMAGE"));
}

}  // namespace
