// Fuzz target: the engine's markup scan and plain copy against the plain
// byte-at-a-time versions, with reads cut at fuzzer-chosen sizes; and the
// markup scan once more after a first block of plain text, read ahead, so that
// the blocks after it are converted in part on the reading thread.
//
// Input: byte 0 picks the read sizes (its low three bits), whether HTML's
// rules of [RULES] are on (bit 3: comments, quotes, references, numbered
// lists and images' words among them; then once more with the rules of the
// output's lines too, and once more with CHARSET as well, the source read in
// its character set), and the tables (its high four: empty
// names, long names, [SKIP], [PRE]); the rest is the source.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "converter/core/Rules.h"
#include "converter/core/engine.h"
#include "fuzz/MemoryFileSystem.h"
#include "converter/reference/ReferenceScan.h"

namespace {

// The rules of the output's lines, switched on in a run of their own.
bool IsLinesRule(std::string_view name) { return name == "WHITESPACE" || name == "EMPTYLINES" || name == "BULLETS"; }
// CHARSET, in a run of its own (FALLBACK stays the system's).
bool IsCharsetRule(std::string_view name) { return name == "CHARSET" || name == "FALLBACK"; }

Tables MakeTables(unsigned variant, bool rules, bool lines = false, bool charset = false) {
  Tables tables;
  for (const RuleName& rule : kRuleNames) {
    if (rule.name == "FALLBACK") continue;
    if (IsCharsetRule(rule.name) ? charset : IsLinesRule(rule.name) ? lines : rules)
      tables.RuleEntries.Add(std::string(rule.name), "\x01");
  }
  tables.Tags.Add({"LI", "\r\n  * "});
  tables.Tags.Add({"OL", "\r\n"});  // NUMBERS: a list that the scan counts writes bytes too
  tables.Tags.Add({"IMG", "[img]"});  // IMAGES: before the alt text
  tables.Tags.Add({"HR", "\r\n--\r\n"});
  tables.Tags.Add({"BR", "\r\n"});
  tables.Tags.Add({"P", "\r\n\r\n"});
  tables.Tags.Add({"/P", "\r\n"});
  tables.Tags.Add({"B", "*"});
  tables.Tags.Add({"B", "second"});
  // For the output's lines: blanks a value begins or ends with, a line break
  // of LF alone, a value longer than what a bullet may hold.
  tables.Tags.Add({"TD", "\t"});
  tables.Tags.Add({"DD", "\n  "});
  tables.Tags.Add({"I", " i "});
  tables.Tags.Add({"W", std::string(40, 'w')});
  tables.Tags.Add({"!--X--", "[x]"});
  tables.Tags.Add({"\xC0\xA8", "[cyr]"});
  tables.Symbols.Add({"AMP", "&"});
  tables.Symbols.Add({"LT", "<"});
  tables.Symbols.Add({"#60", "<"});
  tables.Symbols.Add({"NUL", std::string(1, '\0')});
  if (variant & 1) {
    tables.Tags.Add({"", "[empty tag]"});
    tables.Symbols.Add({"", "[empty entity]"});
  }
  if (variant & 2) {
    tables.Tags.Add({std::string(40, 'L'), "[long]"});
    tables.Symbols.Add({std::string(20, 'S'), "[long]"});
  }
  if (variant & 4) {
    tables.SkipTags.Add({"SCRIPT", ""});
    tables.SkipTags.Add({"B", ""});     // also a tag with a value
    tables.SkipTags.Add({"A</A", ""});  // closing patterns that overlap themselves
    tables.SkipTags.Add({"A</B", ""});
    if (variant & 1) tables.SkipTags.Add({"", ""});
    if (variant & 2) tables.SkipTags.Add({std::string(30, 'K'), ""});
  }
  if (variant & 8) {
    tables.PreTags.Add({"PRE", "\r\n"});
    tables.PreTags.Add({"XMP", "[nl]"});
    tables.PreTags.Add({"B", "[b nl]"});  // in [SKIP] too when both are on
    tables.PreTags.Add({"PRE", "[second]"});
    if (variant & 1) tables.PreTags.Add({"", "[empty nl]"});
    if (variant & 2) tables.PreTags.Add({std::string(45, 'Q'), "[long nl]"});
  }
  return tables;
}

std::string Convert(fuzzing::MemoryFileSystem& fs, TConvertMode mode, const Tables& tables) {
  ConvertFile("in", "out", mode, tables, fs);
  return fs.files["out"];
}

// The engine's output or its failure, and the reference's.
std::string ConvertOrFailure(fuzzing::MemoryFileSystem& fs, const Tables& tables) {
  try {
    return Convert(fs, cmMarkup, tables);
  } catch (const ENotValid& e) {
    return std::string("failure: ") + e.what();
  }
}
std::string ReferenceOrFailure(const std::string& source, const Tables& tables) {
  try {
    return reference::ReferenceMarkup(source, tables);
  } catch (const ENotValid& e) {
    return std::string("failure: ") + e.what();
  }
}

std::string ReferencePlain(const std::string& src) {
  std::string out;
  for (char c : src) out += c == 9 ? ' ' : (c == 10 || c == 26) ? '\r' : c;
  if (!out.empty()) out += "\r\n";
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned selector = data[0];
  const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const Tables tables = MakeTables(selector >> 4, (selector & 8) != 0);

  fuzzing::MemoryFileSystem fs;
  fs.files["in"] = source;
  static const std::vector<std::size_t> kPatterns[] = {
      {BufferSize}, {1}, {2}, {3}, {7}, {1, 5}, {16, 1, 2}, {13, BufferSize}};
  fs.readSizes = kPatterns[selector % 8];

  const std::string expected = reference::ReferenceMarkup(source, tables);
  if (Convert(fs, cmMarkup, tables) != expected) std::abort();
  if (Convert(fs, cmPlain, tables) != ReferencePlain(source)) std::abort();

  // A first block of text leaves nothing open: the source converts after it
  // as it does alone.
  const std::string text(BufferSize, 'a');
  fs.files["in"] = text + source;
  fs.readSizes.insert(fs.readSizes.begin(), BufferSize);
  fs.readAhead = true;
  if (Convert(fs, cmMarkup, tables) != text + (expected.empty() ? std::string("\r\n") : expected)) std::abort();

  // With the rules of the output's lines too, read in turn and after a first
  // block of text, read ahead (its line goes on into the source's).
  if ((selector & 8) != 0) {
    const Tables withLines = MakeTables(selector >> 4, true, true);
    fs.files["in"] = source;
    fs.readAhead = false;
    fs.readSizes = kPatterns[selector % 8];
    if (Convert(fs, cmMarkup, withLines) != reference::ReferenceMarkup(source, withLines)) std::abort();
    fs.files["in"] = text + source;
    fs.readSizes.insert(fs.readSizes.begin(), BufferSize);
    fs.readAhead = true;
    if (Convert(fs, cmMarkup, withLines) != reference::ReferenceMarkup(text + source, withLines)) std::abort();

    // With CHARSET: a character cut anywhere by the reads converts whole.
    // After the first block of text the page is UTF-8, read ahead.
    const Tables withCharset = MakeTables(selector >> 4, true, true, true);
    fs.files["in"] = source;
    fs.readAhead = false;
    fs.readSizes = kPatterns[selector % 8];
    if (ConvertOrFailure(fs, withCharset) != ReferenceOrFailure(source, withCharset)) std::abort();
    fs.files["in"] = text + source;
    fs.readSizes.insert(fs.readSizes.begin(), BufferSize);
    fs.readAhead = true;
    if (ConvertOrFailure(fs, withCharset) != ReferenceOrFailure(text + source, withCharset)) std::abort();
  }
  return 0;
}
