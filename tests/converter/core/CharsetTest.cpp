// CHARSET: the source read in its own character set and written as UTF-8.
// A table of pages, each converted with whole blocks and with reads of a few
// bytes, and through the reference scan; the pages whose text lies past the
// first block (the bytes that decide the character set) have a character
// cut by every read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/core/Charset.h"
#include "converter/core/DecodedSource.h"
#include "converter/core/Rules.h"
#include "converter/core/engine.h"
#include "converter/reference/ReferenceScan.h"
#include "platform/FileSystem.h"
#include "platform/TextDecoder.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::FaultFileSystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const std::string kFFFD = "\xEF\xBF\xBD";
const std::string kFailure = "error: Can't convert source file's character set!";

struct CharsetCase {
  const char* name;
  std::string source;
  std::string text;  // what the scan writes, before the final CR LF (or kFailure)
  const char* fallback = "windows-1252";  // FALLBACK's text; "" for no entry
};

std::string Meta(const std::string& label) { return "<meta charset=\"" + label + "\">"; }

// `text` after the first block: a page that declares `head` and whose text
// begins past the bytes that decide its character set, so that every read
// after it may cut a character.
std::string PastTheHead(const std::string& head, const std::string& text) {
  return head + "<x" + std::string(DecodedSource::kHeadBytes + 3 - head.size(), 'a') + ">" + text;
}

// UTF-16 of UTF-8 text, for the pages that must read as their UTF-8 twins.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::string out;
  auto unit = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned code = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (code < 0x10000) {
      unit(code);
    } else {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// A page with a tag, references and a [PRE] element, for the UTF-16 pages.
const std::string kPage = "<p>Jan Pokorn\xC3\xBD &amp; &#x17E;lu\xC5\xA5ou\xC4\x8Dk\xC3\xBD<br><pre>a\n\xF0\x9F\x98\x80</pre>";
const std::string kPageText = "\r\nJan Pokorn\xC3\xBD & \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n\r\na\r\n\xF0\x9F\x98\x80\r\n";

const std::vector<CharsetCase>& Cases() {
  static const std::vector<CharsetCase> cases = {
      // No declaration: UTF-8 when the first block is UTF-8, else FALLBACK.
      {"no declaration, UTF-8", "<p>caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D", "\r\ncaf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"no declaration, ASCII", "<p>plain", "\r\nplain"},
      {"no declaration, not UTF-8", "<p>caf\xE9", "\r\ncaf\xC3\xA9"},
      {"no declaration, FALLBACK", "<p>\xA3\xF3\x64\x9F", "\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA", "windows-1250"},
      {"no declaration, FALLBACK by an alias", "<p>\xCF\xF0\xE8\xE2\xE5\xF2",
       "\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "cp1251"},
      {"not UTF-8 only past the first block: UTF-8, and U+FFFD", PastTheHead("", "<p>caf\xE9"), "\r\ncaf" + kFFFD},
      // The forms of a declaration.
      {"meta charset", Meta("iso-8859-2") + "<p>\xEC\xB9\xE8\xF8", "\r\n\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99"},
      {"meta charset, an alias in capitals", "<META CHARSET=\"LATIN2\"><p>\xEC\xB9", "\r\n\xC4\x9B\xC5\xA1"},
      {"meta charset, unquoted", "<meta charset=koi8-r><p>\xED\xC9\xD2", "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"meta charset, single quotes and blanks", "<meta  charset = ' koi8-r ' /><p>\xED\xC9\xD2",
       "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"meta http-equiv", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xED\xC9\xD2",
       "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"meta http-equiv, content first", "<meta content='text/html;charset=KOI8-R' http-equiv=content-type><p>\xED\xC9\xD2",
       "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"meta content without http-equiv declares nothing",
       "<meta content=\"text/html; charset=koi8-r\"><p>\xED\xC9\xD2", "\r\n\xC3\xAD\xC3\x89\xC3\x92"},
      {"xml declaration", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><p>\x93\xFA\x96\x7B\x8C\xEA",
       "\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"a meta in a comment declares nothing", "<!-- <meta charset=koi8-r> --><p>\xED\xC9\xD2",
       "\r\n\xC3\xAD\xC3\x89\xC3\x92"},
      {"a meta in an attribute declares nothing", "<a title='<meta charset=koi8-r>'><p>\xED\xC9\xD2",
       "'>\r\n\xC3\xAD\xC3\x89\xC3\x92"},
      {"a meta past the first 1024 bytes declares nothing",
       "<x " + std::string(1024, 'a') + ">" + Meta("koi8-r") + "<p>\xED\xC9\xD2", "\r\n\xC3\xAD\xC3\x89\xC3\x92"},
      {"the first declaration counts", Meta("koi8-r") + Meta("iso-8859-5") + "<p>\xED\xC9\xD2",
       "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"a label that names nothing is no declaration", Meta("latin-2") + "<p>\xEC", "\r\n\xC3\xAC"},
      {"a declared UTF-16 in ASCII is UTF-8", Meta("utf-16") + "<p>caf\xC3\xA9", "\r\ncaf\xC3\xA9"},
      {"x-user-defined is windows-1252", Meta("x-user-defined") + "<p>\x80", "\r\n\xE2\x82\xAC"},
      {"a byte-order mark wins over a declaration", "\xEF\xBB\xBF" + Meta("koi8-r") + "<p>\xD0\x9C",
       "\r\n\xD0\x9C"},
      // Each listed character set.
      {"ISO-8859-1 (read as windows-1252)", Meta("ISO-8859-1") + "<p>caf\xE9 \x93q\x94", "\r\ncaf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"ISO-8859-2", Meta("ISO-8859-2") + "<p>\xEC\xB9\xE8\xF8", "\r\n\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99"},
      {"ISO-8859-5", Meta("ISO-8859-5") + "<p>\xBC\xD8\xE0", "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"ISO-8859-15", Meta("ISO-8859-15") + "<p>\xA4uro", "\r\n\xE2\x82\xAC" "uro"},
      {"windows-1250", Meta("windows-1250") + "<p>\xA3\xF3\x64\x9F", "\r\n\xC5\x81\xC3\xB3" "d\xC5\xBA"},
      {"windows-1251", Meta("windows-1251") + "<p>\xCF\xF0\xE8\xE2\xE5\xF2",
       "\r\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"windows-1252", Meta("windows-1252") + "<p>\x93\x80\x94", "\r\n\xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D"},
      {"KOI8-R", Meta("KOI8-R") + "<p>\xED\xC9\xD2", "\r\n\xD0\x9C\xD0\xB8\xD1\x80"},
      {"Shift_JIS", Meta("Shift_JIS") + "<p>\x93\xFA\x96\x7B\x8C\xEA", "\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"EUC-JP", Meta("EUC-JP") + "<p>\xC6\xFC\xCB\xDC\xB8\xEC", "\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
      {"GB18030, two and four bytes", Meta("GB18030") + "<p>\xD6\xD0\xCE\xC4\x81\x30\x84\x36\x94\x39\xFC\x36",
       "\r\n\xE4\xB8\xAD\xE6\x96\x87\xC2\xA5\xF0\x9F\x98\x80"},
      {"GBK (read as GB18030)", Meta("gb2312") + "<p>\xD6\xD0\xCE\xC4", "\r\n\xE4\xB8\xAD\xE6\x96\x87"},
      {"Big5", Meta("Big5") + "<p>\xA4\xA4\xA4\xE5", "\r\n\xE4\xB8\xAD\xE6\x96\x87"},
      // UTF-16: with a mark, or without one when the page declares it; tags
      // and references read as in the same page in UTF-8.
      {"UTF-16LE with a mark", "\xFF\xFE" + Utf16(kPage, false), kPageText},
      {"UTF-16BE with a mark", "\xFE\xFF" + Utf16(kPage, true), kPageText},
      {"UTF-16LE without a mark, declared", Utf16(Meta("utf-16") + kPage, false), kPageText},
      {"UTF-16BE without a mark, declared", Utf16(Meta("utf-16be") + kPage, true), kPageText},
      {"UTF-16LE without a mark, declared in http-equiv",
       Utf16("<meta http-equiv=content-type content='text/html; charset=UTF-16LE'>" + kPage, false), kPageText},
      {"UTF-16 without a mark or a declaration is read as UTF-8", Utf16("ab", false), std::string("a\0b\0", 4)},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kPage, kPageText},
      // Bytes not valid in the set: U+FFFD, one for each maximal part of a
      // sequence (UTF-8); a character cut by the end of the page.
      {"invalid UTF-8", Meta("utf-8") + "<p>a\xFF" "b\xC3(c\xC0\xAF" "d\xED\xA0\x80" "e\xF4\x90\x80\x80" "f\xE2\x82",
       "\r\na" + kFFFD + "b" + kFFFD + "(c" + kFFFD + kFFFD + "d" + kFFFD + kFFFD + kFFFD + "e" + kFFFD + kFFFD +
           kFFFD + kFFFD + "f" + kFFFD},
      {"a lone surrogate and half a unit in UTF-16LE", std::string("\xFF\xFE" "a\0\x00\xD8" "b\0c", 9),
       "a" + kFFFD + "b" + kFFFD},
      {"a character cut by the end, Shift_JIS", Meta("shift_jis") + "<p>a\x93", "\r\na" + kFFFD},
      // A character cut by every read after the first block.
      {"cut, UTF-8", PastTheHead("", "<p>\xE6\x97\xA5\xF0\x9F\x98\x80\xC3\xA9" "a\xE2\x82\xAC"),
       "\r\n\xE6\x97\xA5\xF0\x9F\x98\x80\xC3\xA9" "a\xE2\x82\xAC"},
      {"cut, invalid UTF-8", PastTheHead("", "<p>\xE6\x97" "a\xF0\x9F\x98"), "\r\n" + kFFFD + "a" + kFFFD},
      {"cut, Shift_JIS", PastTheHead(Meta("shift_jis"), "<p>\x93\xFA\x96\x7B\x8C\xEA" "a\x93\xFA"),
       "\r\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "a\xE6\x97\xA5"},
      {"cut, GB18030, two and four bytes", PastTheHead(Meta("gb18030"), "<p>\xD6\xD0\x81\x30\x84\x36\x94\x39\xFC\x36"),
       "\r\n\xE4\xB8\xAD\xC2\xA5\xF0\x9F\x98\x80"},
      {"cut, EUC-JP", PastTheHead(Meta("euc-jp"), "<p>\xC6\xFC\xCB\xDC" "a\xC6\xFC"),
       "\r\n\xE6\x97\xA5\xE6\x9C\xAC" "a\xE6\x97\xA5"},
      {"cut, Big5", PastTheHead(Meta("big5"), "<p>\xA4\xA4\xA4\xE5"), "\r\n\xE4\xB8\xAD\xE6\x96\x87"},
      {"cut, UTF-16LE", "\xFF\xFE" + Utf16(PastTheHead("", kPage), false), kPageText},
      {"cut, UTF-16BE", "\xFE\xFF" + Utf16(PastTheHead("", kPage), true), kPageText},
      // A character set that the system cannot convert: FALLBACK's label is
      // checked by the loader, so only a table made in memory names none.
      {"a set the system cannot convert", "<p>caf\xE9", kFailure, "no such set"},
#ifdef _WIN32
      {"a declared set Windows has no code page for", Meta("iso-8859-16") + "<p>a", kFailure},
#endif
  };
  return cases;
}

class CharsetTest : public ::testing::Test {
 protected:
  static Tables TablesFor(const CharsetCase& c) {
    Tables tables;
    tables.Tags.Add({"P", "\r\n"});
    tables.Tags.Add({"BR", "\r\n"});
    tables.Tags.Add({"PRE", "\r\n"});
    tables.Tags.Add({"/PRE", "\r\n"});
    tables.Tags.Add({"LI", "\r\n  \xE2\x80\xA2 "});
    tables.Symbols.Add({"AMP", "&"});
    tables.PreTags.Add({"PRE", "\r\n"});
    tables.RuleEntries.Add({"REFERENCES", "\x01"});
    tables.RuleEntries.Add({"NUMERIC", "\x01"});
    tables.RuleEntries.Add({"CHARSET", "\x01"});
    if (*c.fallback != '\0') tables.RuleEntries.Add({"FALLBACK", c.fallback});
    return tables;
  }

  std::string Convert(const CharsetCase& c, const std::vector<std::size_t>& reads) {
    const Tables tables = TablesFor(c);
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults.shortReads = reads;
    WriteFile(dir_ / "in.htm", c.source);
    try {
      ConvertFile(dir_ / "in.htm", dir_ / "out.txt", cmMarkup, tables, fs);
    } catch (const ENotValid& e) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt")) << c.name << ": the destination is left behind";
      return std::string("error: ") + e.what();
    }
    return ReadFile(dir_ / "out.txt");
  }

  static std::string Reference(const CharsetCase& c) {
    try {
      return reference::ReferenceMarkup(c.source, TablesFor(c));
    } catch (const ENotValid& e) {
      return std::string("error: ") + e.what();
    }
  }

  TempDir dir_;
};

TEST_F(CharsetTest, EachPageReadsInItsCharacterSet) {
  // Wine has no code page for gb18030 (real Windows has, 54936): there its
  // pages give the message of a set the system cannot convert.
  const bool gb18030 = platform::OpenTextDecoder("gb18030") != nullptr;
#ifndef _WIN32
  EXPECT_TRUE(gb18030);
#endif
  for (const CharsetCase& c : Cases()) {
    std::string expected = c.text == kFailure ? kFailure : c.text.empty() ? "" : c.text + "\r\n";
    if (!gb18030 && std::string(c.name).find("GB18030,") != std::string::npos) expected = kFailure;
    // The long pages are read a byte at a time too, but not in every pattern.
    const bool longPage = c.source.size() > DecodedSource::kHeadBytes;
    for (const std::vector<std::size_t>& reads :
         {std::vector<std::size_t>{}, {1}, {2}, {3}, {5, 1, 7}, {4093, 3}}) {
      if (longPage && (reads == std::vector<std::size_t>{2} || reads == std::vector<std::size_t>{5, 1, 7})) continue;
      EXPECT_EQ(Convert(c, reads), expected) << c.name << ", reads of " << testing::PrintToString(reads);
    }
    EXPECT_EQ(Reference(c), expected) << "the reference, " << c.name;
  }
}

// Without FALLBACK, the system's character set: windows-1252 on Linux, the
// user's ANSI code page on Windows.
TEST_F(CharsetTest, WithoutFallbackTheSystemsSet) {
  const std::string system = platform::SystemFallbackEncoding();
  EXPECT_FALSE(charset::EncodingOfLabel(system).empty()) << system;
#ifndef _WIN32
  EXPECT_EQ(system, "windows-1252");
#endif
  const CharsetCase page{"undeclared", "<p>caf\xE9 \xCF\xF0", "", ""};
  CharsetCase named = page;
  named.fallback = system.c_str();
  EXPECT_EQ(Convert(page, {}), Convert(named, {}));
  EXPECT_EQ(Convert(page, {}).find(kFFFD), std::string::npos) << "a code page gives every byte a character";
}

// Without CHARSET every byte stays as it was.
TEST_F(CharsetTest, WithoutTheRuleBytesStay) {
  CharsetCase c{"off", Meta("koi8-r") + "<p>\xED\xC9\xD2\xFF", ""};
  Tables tables = TablesFor(c);
  Tables off;
  for (const auto& item : tables.Tags) off.Tags.Add(item.Name, item.Value);
  FaultFileSystem fs(platform::RealFileSystem());
  WriteFile(dir_ / "in.htm", c.source);
  ConvertFile(dir_ / "in.htm", dir_ / "out.txt", cmMarkup, off, fs);
  EXPECT_EQ(ReadFile(dir_ / "out.txt"), "\r\n\xED\xC9\xD2\xFF\r\n");
}

// The labels of the Encoding standard: aliases, letter case, blanks.
TEST(CharsetLabels, NameTheStandardsEncodings) {
  const std::pair<const char*, const char*> cases[] = {
      {"latin1", "windows-1252"}, {"ISO-8859-1", "windows-1252"}, {"us-ascii", "windows-1252"},
      {" \tKOI8-R\n", "koi8-r"}, {"koi", "koi8-r"}, {"x-sjis", "shift_jis"}, {"ms932", "shift_jis"},
      {"gb2312", "gbk"}, {"GB18030", "gb18030"}, {"big5-hkscs", "big5"}, {"utf-16", "utf-16le"},
      {"UTF8", "utf-8"}, {"iso_8859-2:1987", "iso-8859-2"}, {"l9", "iso-8859-15"}, {"iso-2022-kr", "replacement"},
      {"cp1250", "windows-1250"}, {"x-cp1251", "windows-1251"}, {"tis-620", "windows-874"},
      {"latin-2", ""}, {"", ""}, {"utf-32", ""}, {"koi8-r x", ""}};
  for (const auto& [label, encoding] : cases) EXPECT_EQ(charset::EncodingOfLabel(label), encoding) << label;
}

}  // namespace
