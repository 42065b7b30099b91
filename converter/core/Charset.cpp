/*
 * Finds the encoding of a page from its first bytes and opens the decoder for it. DetectCharset
 * tries the strongest evidence first: a byte order mark, then the zero bytes of unmarked UTF-16,
 * then a declaration in the text, then whether the bytes are valid UTF-8, and last the caller's
 * fallback. Declarations come from DeclaredEncoding, which reads an XML declaration and, when that
 * gives nothing, runs HTML's prescan for a <meta>. Both put the label they find through
 * EncodingOfLabel, so names leave here only in the spelling of the table's second column, the
 * spelling OpenDecoder compares with.
 */
#include "converter/core/Charset.h"

#include <array>

#include "converter/core/ScanBytes.h"
#include "converter/core/Utf8Text.h"
#include "platform/TextRules.h"

namespace charset {
namespace {

// Both views point at string literals, so an encoding taken from the table stays valid after the
// page bytes it was looked up for are gone.
struct Label {
  std::string_view label;
  std::string_view encoding;
};

// The labels of the WHATWG Encoding standard (its table "Names and
// labels"), sorted by label.
constexpr Label kLabels[] = {
    {"866", "ibm866"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"arabic", "iso-8859-6"},
    {"ascii", "windows-1252"},
    {"asmo-708", "iso-8859-6"},
    {"big5", "big5"},
    {"big5-hkscs", "big5"},
    {"chinese", "gbk"},
    {"cn-big5", "big5"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"cp819", "windows-1252"},
    {"cp866", "ibm866"},
    {"csbig5", "big5"},
    {"cseuckr", "euc-kr"},
    {"cseucpkdfmtjapanese", "euc-jp"},
    {"csgb2312", "gbk"},
    {"csibm866", "ibm866"},
    {"csiso2022jp", "iso-2022-jp"},
    {"csiso2022kr", "replacement"},
    {"csiso58gb231280", "gbk"},
    {"csiso88596e", "iso-8859-6"},
    {"csiso88596i", "iso-8859-6"},
    {"csiso88598e", "iso-8859-8"},
    {"csiso88598i", "iso-8859-8-i"},
    {"csisolatin1", "windows-1252"},
    {"csisolatin2", "iso-8859-2"},
    {"csisolatin3", "iso-8859-3"},
    {"csisolatin4", "iso-8859-4"},
    {"csisolatin5", "windows-1254"},
    {"csisolatin6", "iso-8859-10"},
    {"csisolatin9", "iso-8859-15"},
    {"csisolatinarabic", "iso-8859-6"},
    {"csisolatincyrillic", "iso-8859-5"},
    {"csisolatingreek", "iso-8859-7"},
    {"csisolatinhebrew", "iso-8859-8"},
    {"cskoi8r", "koi8-r"},
    {"csksc56011987", "euc-kr"},
    {"csmacintosh", "macintosh"},
    {"csshiftjis", "shift_jis"},
    {"cyrillic", "iso-8859-5"},
    {"dos-874", "windows-874"},
    {"ecma-114", "iso-8859-6"},
    {"ecma-118", "iso-8859-7"},
    {"elot_928", "iso-8859-7"},
    {"euc-jp", "euc-jp"},
    {"euc-kr", "euc-kr"},
    {"gb18030", "gb18030"},
    {"gb2312", "gbk"},
    {"gb_2312", "gbk"},
    {"gb_2312-80", "gbk"},
    {"gbk", "gbk"},
    {"greek", "iso-8859-7"},
    {"greek8", "iso-8859-7"},
    {"hebrew", "iso-8859-8"},
    {"hz-gb-2312", "replacement"},
    {"ibm819", "windows-1252"},
    {"ibm866", "ibm866"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-jp", "iso-2022-jp"},
    {"iso-2022-kr", "replacement"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-10", "iso-8859-10"},
    {"iso-8859-11", "windows-874"},
    {"iso-8859-13", "iso-8859-13"},
    {"iso-8859-14", "iso-8859-14"},
    {"iso-8859-15", "iso-8859-15"},
    {"iso-8859-16", "iso-8859-16"},
    {"iso-8859-2", "iso-8859-2"},
    {"iso-8859-3", "iso-8859-3"},
    {"iso-8859-4", "iso-8859-4"},
    {"iso-8859-5", "iso-8859-5"},
    {"iso-8859-6", "iso-8859-6"},
    {"iso-8859-6-e", "iso-8859-6"},
    {"iso-8859-6-i", "iso-8859-6"},
    {"iso-8859-7", "iso-8859-7"},
    {"iso-8859-8", "iso-8859-8"},
    {"iso-8859-8-e", "iso-8859-8"},
    {"iso-8859-8-i", "iso-8859-8-i"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-100", "windows-1252"},
    {"iso-ir-101", "iso-8859-2"},
    {"iso-ir-109", "iso-8859-3"},
    {"iso-ir-110", "iso-8859-4"},
    {"iso-ir-126", "iso-8859-7"},
    {"iso-ir-127", "iso-8859-6"},
    {"iso-ir-138", "iso-8859-8"},
    {"iso-ir-144", "iso-8859-5"},
    {"iso-ir-148", "windows-1254"},
    {"iso-ir-149", "euc-kr"},
    {"iso-ir-157", "iso-8859-10"},
    {"iso-ir-58", "gbk"},
    {"iso8859-1", "windows-1252"},
    {"iso8859-10", "iso-8859-10"},
    {"iso8859-11", "windows-874"},
    {"iso8859-13", "iso-8859-13"},
    {"iso8859-14", "iso-8859-14"},
    {"iso8859-15", "iso-8859-15"},
    {"iso8859-2", "iso-8859-2"},
    {"iso8859-3", "iso-8859-3"},
    {"iso8859-4", "iso-8859-4"},
    {"iso8859-5", "iso-8859-5"},
    {"iso8859-6", "iso-8859-6"},
    {"iso8859-7", "iso-8859-7"},
    {"iso8859-8", "iso-8859-8"},
    {"iso8859-9", "windows-1254"},
    {"iso88591", "windows-1252"},
    {"iso885910", "iso-8859-10"},
    {"iso885911", "windows-874"},
    {"iso885913", "iso-8859-13"},
    {"iso885914", "iso-8859-14"},
    {"iso885915", "iso-8859-15"},
    {"iso88592", "iso-8859-2"},
    {"iso88593", "iso-8859-3"},
    {"iso88594", "iso-8859-4"},
    {"iso88595", "iso-8859-5"},
    {"iso88596", "iso-8859-6"},
    {"iso88597", "iso-8859-7"},
    {"iso88598", "iso-8859-8"},
    {"iso88599", "windows-1254"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-15", "iso-8859-15"},
    {"iso_8859-1:1987", "windows-1252"},
    {"iso_8859-2", "iso-8859-2"},
    {"iso_8859-2:1987", "iso-8859-2"},
    {"iso_8859-3", "iso-8859-3"},
    {"iso_8859-3:1988", "iso-8859-3"},
    {"iso_8859-4", "iso-8859-4"},
    {"iso_8859-4:1988", "iso-8859-4"},
    {"iso_8859-5", "iso-8859-5"},
    {"iso_8859-5:1988", "iso-8859-5"},
    {"iso_8859-6", "iso-8859-6"},
    {"iso_8859-6:1987", "iso-8859-6"},
    {"iso_8859-7", "iso-8859-7"},
    {"iso_8859-7:1987", "iso-8859-7"},
    {"iso_8859-8", "iso-8859-8"},
    {"iso_8859-8:1988", "iso-8859-8"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"koi", "koi8-r"},
    {"koi8", "koi8-r"},
    {"koi8-r", "koi8-r"},
    {"koi8-u", "koi8-u"},
    {"koi8_r", "koi8-r"},
    {"korean", "euc-kr"},
    {"ks_c_5601-1987", "euc-kr"},
    {"ks_c_5601-1989", "euc-kr"},
    {"ksc5601", "euc-kr"},
    {"ksc_5601", "euc-kr"},
    {"l1", "windows-1252"},
    {"l2", "iso-8859-2"},
    {"l3", "iso-8859-3"},
    {"l4", "iso-8859-4"},
    {"l5", "windows-1254"},
    {"l6", "iso-8859-10"},
    {"l9", "iso-8859-15"},
    {"latin1", "windows-1252"},
    {"latin2", "iso-8859-2"},
    {"latin3", "iso-8859-3"},
    {"latin4", "iso-8859-4"},
    {"latin5", "windows-1254"},
    {"latin6", "iso-8859-10"},
    {"logical", "iso-8859-8-i"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"ms932", "shift_jis"},
    {"ms_kanji", "shift_jis"},
    {"shift-jis", "shift_jis"},
    {"shift_jis", "shift_jis"},
    {"sjis", "shift_jis"},
    {"sun_eu_greek", "iso-8859-7"},
    {"tis-620", "windows-874"},
    {"unicode-1-1-utf-8", "utf-8"},
    {"us-ascii", "windows-1252"},
    {"utf-16", "utf-16le"},
    {"utf-16be", "utf-16be"},
    {"utf-16le", "utf-16le"},
    {"utf-8", "utf-8"},
    {"utf8", "utf-8"},
    {"visual", "iso-8859-8"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"windows-31j", "shift_jis"},
    {"windows-874", "windows-874"},
    {"windows-949", "euc-kr"},
    {"x-cp1250", "windows-1250"},
    {"x-cp1251", "windows-1251"},
    {"x-cp1252", "windows-1252"},
    {"x-cp1253", "windows-1253"},
    {"x-cp1254", "windows-1254"},
    {"x-cp1255", "windows-1255"},
    {"x-cp1256", "windows-1256"},
    {"x-cp1257", "windows-1257"},
    {"x-cp1258", "windows-1258"},
    {"x-euc-jp", "euc-jp"},
    {"x-gbk", "gbk"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-roman", "macintosh"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"x-sjis", "shift_jis"},
    {"x-user-defined", "x-user-defined"},
    {"x-x-big5", "big5"},
};

// HTML's blanks for the prescan: tab, LF, form feed, CR, space.
bool IsSpace(unsigned char c) { return scan::kIsHtmlBlank[c]; }
// Changes A-Z only, whatever the locale; bytes from 0x80 up pass unchanged, so text in an unknown
// encoding is not altered by the comparison.
unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
// ASCII letters only: a '<' followed by a digit, a blank or a byte from 0x80 up does not open a
// tag in Run.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `bytes` at `at` begin with `word` (lower case), letters in any case.
bool StartsWith(std::string_view bytes, std::size_t at, std::string_view word) {
  // With `at` past the end the subtraction wraps to a huge number and the first test lets it
  // through; the second test then stops it. Both must come before any byte is indexed.
  if (bytes.size() - at < word.size() || at > bytes.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (Lower(static_cast<unsigned char>(bytes[at + i])) != static_cast<unsigned char>(word[i])) return false;
  return true;
}

// HTML's prescan over `bytes`: its position, and "get an attribute". Any
// step that runs past the end ends the prescan without a result (kEnd).
class Prescan {
 public:
  // Keeps a view, not a copy: the bytes must outlive the object. The position and ended_ are never
  // reset, so one object serves one Run.
  explicit Prescan(std::string_view bytes) : b_(bytes) {}

  // Walks the bytes, stepping over comments, tags and other markup as units, so that a "<meta"
  // inside a comment or a quoted attribute value is not taken for a real one. The result is the
  // first <meta> that yields a known encoding; a <meta> with none is passed over and the walk goes
  // on. The view returned points into the label table, not into the bytes.
  std::string_view Run() {
    while (pos_ < b_.size()) {
      if (StartsWith(b_, pos_, "<!--")) {
        // To the '>' of the first "-->" after "<!" (its dashes may be those of "<!--").
        const std::size_t close = b_.find("-->", pos_ + 2);
        if (close == std::string_view::npos) return {};
        // Left on the '>' itself; the step at the loop's end moves past it. For "<!-->" the search
        // from the third byte finds "-->" at once, so the comment ends there.
        pos_ = close + 2;
      } else if (StartsWith(b_, pos_, "<meta") && pos_ + 5 < b_.size() &&
                 (IsSpace(At(pos_ + 5)) || At(pos_ + 5) == '/')) {
        // Past "<meta" and the blank or '/' after it. A name that merely begins so, such as
        // "<metadata", fails the test above and is read as an ordinary tag.
        pos_ += 6;
        const std::string_view found = Meta();
        // An empty result has two meanings: the bytes ran out, which ends the search, or this
        // <meta> declares nothing usable, which does not.
        if (ended_) return {};
        if (!found.empty()) return found;
        continue;  // Meta() stops at the byte after the attributes
      } else if (At(pos_) == '<' && pos_ + 1 < b_.size() &&
                 (IsLetter(At(pos_ + 1)) ||
                  (At(pos_ + 1) == '/' && pos_ + 2 < b_.size() && IsLetter(At(pos_ + 2))))) {
        while (pos_ < b_.size() && !IsSpace(At(pos_)) && At(pos_) != '>') ++pos_;
        if (pos_ >= b_.size()) return {};
        // The attributes are read and dropped only to find the tag's true end: in <a title="x>y">
        // the first '>' is inside quotes and must not end the tag. End tags with a letter after
        // "</" get the same treatment.
        std::string name, value;
        while (Attribute(name, value)) {
        }
        if (ended_) return {};
        // Attribute stopped on the '>' without consuming it; the next round finds no markup there
        // and steps over it.
        continue;
      } else if (StartsWith(b_, pos_, "<!") || StartsWith(b_, pos_, "</") || StartsWith(b_, pos_, "<?")) {
        // These have no attributes to respect, so the first '>' ends them, quoted or not. The
        // search starts after the two opening bytes, so "</>" is closed by its own '>'.
        const std::size_t close = b_.find('>', pos_ + 2);
        if (close == std::string_view::npos) return {};
        pos_ = close;
      }
      ++pos_;
    }
    return {};
  }

 private:
  unsigned char At(std::size_t i) const { return static_cast<unsigned char>(b_[i]); }
  // The byte at the position; false (and the prescan ended) past the end.
  bool Here(unsigned char& c) {
    // The one place where running out is recorded. Attribute and Value return false both here and
    // at a normal '>', so their callers look at ended_ to tell the two apart.
    if (pos_ >= b_.size()) {
      ended_ = true;
      return false;
    }
    c = At(pos_);
    return true;
  }

  // The attributes of a <meta>: its encoding when it declares one.
  std::string_view Meta() {
    std::string seen = "|";  // the names met, each followed by '|'
    bool gotPragma = false;
    enum { kNone, kPragma, kNoPragma } needPragma = kNone;
    std::string_view encoding;
    std::string name, value;
    while (Attribute(name, value)) {
      const std::string key = name + "|";
      // Only the first attribute of a name counts; a repeated one has been read, so the position
      // is right, but its value is ignored.
      if (seen.find("|" + key) != std::string::npos) continue;
      seen += key;
      if (name == "http-equiv") {
        if (value == "content-type") gotPragma = true;
      } else if (name == "content") {
        // An encoding already found is kept, so a content attribute after a usable charset
        // attribute changes nothing.
        if (encoding.empty()) {
          const std::string_view label = CharsetInContent(value);
          if (!label.empty()) {
            // The label is a view into `value`, which the next Attribute call clears; it is looked
            // up at once, and what is kept is a view into the table.
            encoding = EncodingOfLabel(label);
            if (!encoding.empty()) needPragma = kPragma;
          }
        }
      } else if (name == "charset") {
        // Replaces whatever content gave, even with nothing when the label is unknown, and lifts
        // the need for http-equiv.
        encoding = EncodingOfLabel(value);
        needPragma = kNoPragma;
      }
    }
    // Decided after the last attribute because they may come in any order: content="text/html;
    // charset=koi8-r" counts only if http-equiv="content-type" stands before or after it in the
    // same tag. A tag cut off by the end of the bytes gives nothing, even if its charset was
    // already read.
    if (ended_ || needPragma == kNone || (needPragma == kPragma && !gotPragma)) return {};
    return encoding;
  }

  // "Get an attribute": false when there is none more (at a '>', or at the
  // end, which ends the prescan too).
  bool Attribute(std::string& name, std::string& value) {
    // Both strings are the caller's and are reused, so they are emptied first; an attribute
    // without a value then reports an empty one. Names and values come back in lower case, which
    // the comparisons in Meta rely on.
    name.clear();
    value.clear();
    unsigned char c;
    for (;;) {
      if (!Here(c)) return false;
      // A '/' between attributes counts as a blank, so "<meta/charset=utf-8>" is read like the
      // form with a space.
      if (!IsSpace(c) && c != '/') break;
      ++pos_;
    }
    if (c == '>') return false;
    for (;;) {  // the name
      if (!Here(c)) return false;
      // A '=' ends the name only once there is a name; as the first byte it becomes part of it.
      if (c == '=' && !name.empty()) {
        ++pos_;
        return Value(value);
      }
      if (IsSpace(c)) break;
      // The position stays on this byte: the next call skips the '/' or stops at the '>'.
      if (c == '/' || c == '>') return true;
      name += static_cast<char>(Lower(c));
      ++pos_;
    }
    for (;;) {  // blanks after the name
      if (!Here(c)) return false;
      if (!IsSpace(c)) break;
      ++pos_;
    }
    // The byte met here begins the next attribute and is left for the next call: in "async src=x"
    // the 's' after the blank is not lost.
    if (c != '=') return true;
    ++pos_;
    return Value(value);
  }

  // Reads the value after '=', leaving the position just past a closing quote, or on the blank or
  // '>' that ends an unquoted value. False means only that the bytes ran out.
  bool Value(std::string& value) {
    unsigned char c;
    for (;;) {
      if (!Here(c)) return false;
      if (!IsSpace(c)) break;
      ++pos_;
    }
    if (c == '"' || c == '\'') {
      const unsigned char quote = c;
      for (;;) {
        // Steps before reading: the first round passes the opening quote, the later ones the byte
        // just stored. Blanks, '>' and the other kind of quote are part of the value.
        ++pos_;
        if (!Here(c)) return false;
        if (c == quote) {
          ++pos_;
          return true;
        }
        value += static_cast<char>(Lower(c));
      }
    }
    // No value at all, as in "charset=>"; the '>' stays for the next Attribute call, which ends
    // the tag there.
    if (c == '>') return true;
    for (;;) {
      if (!Here(c)) return false;
      // Here '/' does not end the value: "charset=utf-8/>" gives "utf-8/", which is not in the
      // label table.
      if (IsSpace(c) || c == '>') return true;
      value += static_cast<char>(Lower(c));
      ++pos_;
    }
  }

  // "Extracting a character encoding from a meta element": the label after
  // "charset=" in a content attribute's value (lower-cased already).
  static std::string_view CharsetInContent(std::string_view s) {
    // For "text/html; charset=koi8-r" the word is found at 11, `at` moves to the '=' at 18 and
    // then to 19, and the six bytes up to the end are the label. The result is a view into `s`.
    std::size_t at = 0;
    for (;;) {
      at = s.find("charset", at);
      if (at == std::string_view::npos) return {};
      at += 7;
      while (at < s.size() && IsSpace(static_cast<unsigned char>(s[at]))) ++at;
      // A "charset" without '=' after it is not the parameter; the search goes on from here,
      // behind the word, so each round moves forward.
      if (at < s.size() && s[at] == '=') break;
    }
    ++at;
    while (at < s.size() && IsSpace(static_cast<unsigned char>(s[at]))) ++at;
    if (at == s.size()) return {};
    if (s[at] == '"' || s[at] == '\'') {
      const std::size_t close = s.find(s[at], at + 1);
      // A quote that is never closed makes the whole value useless; no label is guessed from the
      // rest.
      if (close == std::string_view::npos) return {};
      return s.substr(at + 1, close - at - 1);
    }
    std::size_t end = at;
    while (end < s.size() && !IsSpace(static_cast<unsigned char>(s[end])) && s[end] != ';') ++end;
    return s.substr(at, end - at);
  }

  std::string_view b_;
  std::size_t pos_ = 0;
  // Set when a read runs past the end and never cleared; from then on Run gives no result, since a
  // half-seen tag cannot be judged.
  bool ended_ = false;
};

// The encoding of an XML declaration at the start of `b`, or empty.
std::string_view XmlDeclared(std::string_view b) {
  // The declaration counts only as the very first bytes, in lower case and with a blank after
  // "xml", so "<?xml-stylesheet" is not taken for it.
  if (b.substr(0, 6) != "<?xml " && b.substr(0, 6) != "<?xml\t" && b.substr(0, 6) != "<?xml\n" &&
      b.substr(0, 6) != "<?xml\r")
    return {};
  // Without "?>" the find gives npos, substr then takes all of `b`, and the equal sizes below show
  // it.
  const std::string_view decl = b.substr(0, b.find("?>"));
  if (decl.size() == b.size()) return {};  // not closed in the bytes looked at
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  while (at < decl.size() && IsSpace(static_cast<unsigned char>(decl[at]))) ++at;
  if (at == decl.size() || decl[at] != '=') return {};
  ++at;
  while (at < decl.size() && IsSpace(static_cast<unsigned char>(decl[at]))) ++at;
  // The value must be quoted, unlike in a <meta>; the same kind of quote has to close it inside
  // the declaration.
  if (at == decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
  const std::size_t close = decl.find(decl[at], at + 1);
  if (close == std::string_view::npos) return {};
  return EncodingOfLabel(decl.substr(at + 1, close - at - 1));
}

}  // namespace

// Accepts a label in any case and with HTML blanks around it: " UTF8 " becomes "utf8" and gives
// "utf-8". An unknown or empty label gives an empty view, which the callers read as no
// declaration.
std::string_view EncodingOfLabel(std::string_view label) {
  while (!label.empty() && IsSpace(static_cast<unsigned char>(label.front()))) label.remove_prefix(1);
  while (!label.empty() && IsSpace(static_cast<unsigned char>(label.back()))) label.remove_suffix(1);
  std::string key;
  for (char c : label) key += static_cast<char>(Lower(static_cast<unsigned char>(c)));
  // A binary search for the first label not less than the key: labels below lo are less than it,
  // those from hi on are not. It depends on the table being in byte order, where '-' comes before
  // digits and digits before ':' and '_'; a new label put in the wrong place could be missed, and
  // could hide others.
  std::size_t lo = 0, hi = std::size(kLabels);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kLabels[mid].label < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo equals the table's size when the key sorts after every label, so the bound is tested before
  // the entry is read.
  return lo < std::size(kLabels) && kLabels[lo].label == key ? kLabels[lo].encoding : std::string_view();
}

// An XML declaration with a known label wins over a <meta>; one with an unknown label does not
// stop the prescan. Only the first kPrescanBytes count, and a declaration cut by that limit is not
// found. The result does not point into `bytes`, so a caller may pass a temporary string.
std::string_view DeclaredEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, kPrescanBytes);
  const std::string_view xml = XmlDeclared(bytes);
  if (!xml.empty()) return xml;
  return Prescan(bytes).Run();
}

// `whole` tells that `head` is all there is, which matters only for a character cut at its end.
// The number in the result is the length of the byte order mark, 0 without one.
PageCharset DetectCharset(std::string_view head, bool whole, const std::string& fallback) {
  if (head.substr(0, 3) == "\xEF\xBB\xBF") return {"utf-8", 3};
  if (head.substr(0, 2) == "\xFE\xFF") return {"utf-16be", 2};
  if (head.substr(0, 2) == "\xFF\xFE") return {"utf-16le", 2};

  // UTF-16 without a mark: ASCII with a 0 byte beside each; its declaration
  // is read in the ASCII bytes of its first characters.
  if (head.size() >= 4) {
    // The first two characters decide: "<?" is 3C 00 3F 00 in little-endian order and 00 3C 00 3F
    // in big-endian order.
    const bool le = head[0] != 0 && head[1] == 0 && head[2] != 0 && head[3] == 0;
    const bool be = head[0] == 0 && head[1] != 0 && head[2] == 0 && head[3] != 0;
    if (le || be) {
      std::string narrow;
      // Takes two bytes a round and leaves out an odd last byte. The limit is on the narrowed
      // text, so up to twice kPrescanBytes of `head` are looked at.
      for (std::size_t i = 0; i + 1 < head.size() && narrow.size() < kPrescanBytes; i += 2) {
        const unsigned char low = static_cast<unsigned char>(head[le ? i : i + 1]);
        const unsigned char high = static_cast<unsigned char>(head[le ? i + 1 : i]);
        // Any unit that is not ASCII becomes 0x80, which matches nothing the declaration readers
        // look for yet keeps its place in the text.
        narrow += high == 0 && low < 0x80 ? static_cast<char>(low) : '\x80';
      }
      const std::string_view declared = DeclaredEncoding(narrow);
      // The declaration only confirms that this is UTF-16; the byte order comes from the zero
      // bytes. The label "utf-16" stands for utf-16le in the table, yet a page laid out big-endian
      // is still given as utf-16be. With any other declaration, or none, the checks below go on
      // with the raw bytes.
      if (declared == "utf-16le" || declared == "utf-16be") return {le ? "utf-16le" : "utf-16be", 0};
    }
  }

  std::string_view declared = DeclaredEncoding(head);
  // A declaration that could be read byte by byte as ASCII cannot itself be in UTF-16, so the
  // claim is wrong; HTML's rules take such a page as UTF-8.
  if (declared == "utf-16le" || declared == "utf-16be") declared = "utf-8";
  // Also HTML's rule for a page's own declaration; OpenDecoder still knows x-user-defined for a
  // caller that names it directly.
  if (declared == "x-user-defined") declared = "windows-1252";
  if (!declared.empty()) return {std::string(declared), 0};

  std::size_t valid = utf8::ValidPrefix(head.data(), head.size());
  // When more bytes follow `head`, its end may fall inside a character: a last byte 0xD0 without
  // its second half is no evidence against UTF-8. Only a cut sequence is forgiven; a malformed one
  // leaves `valid` short and the fallback is chosen. At the true end of the input a cut one counts
  // as an error too.
  if (valid < head.size() && !whole) {
    std::size_t length = 0;
    if (utf8::Next(reinterpret_cast<const unsigned char*>(head.data()) + valid, head.size() - valid, length) ==
        utf8::Sequence::kCut)
      valid = head.size();
  }
  return {valid == head.size() ? "utf-8" : fallback, 0};
}

}  // namespace charset

namespace charset {
namespace {

// For encodings the standard refuses to decode, such as iso-2022-kr: the whole input, however many
// blocks it comes in, turns into a single replacement character.
class ReplacementDecoder final : public platform::TextDecoder {
 public:
  std::size_t Decode(const char*, std::size_t size, bool, std::string& out) override {
    // Empty input writes nothing, and written_ keeps later blocks from adding a second character,
    // so each text needs a decoder of its own.
    if (size > 0 && !written_) out += utf8::kReplacement;
    written_ = written_ || size > 0;
    return size;
  }

 private:
  bool written_ = false;
};

// Maps each byte by itself, so it keeps no state between blocks and no block can end inside a
// character.
class UserDefinedDecoder final : public platform::TextDecoder {
 public:
  std::size_t Decode(const char* in, std::size_t size, bool, std::string& out) override {
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char b = static_cast<unsigned char>(in[i]);
      if (b < 0x80) {
        out += static_cast<char>(b);
      } else {
        // Bytes 0x80-0xFF go to U+F780-U+F7FF in the private use area: 0x80 gives U+F780 and 0xFF
        // gives U+F7FF, so each byte can be told from its character.
        platform::EncodeUtf8(static_cast<char32_t>(0xF780 + (b - 0x80)), out);
      }
    }
    return size;
  }
};

}  // namespace

// Expects an encoding's name as EncodingOfLabel gives it, not a label: the comparison is exact,
// with no trimming or change of case. The two encodings decoded here are taken out first; every
// other name goes to the platform.
std::unique_ptr<platform::TextDecoder> OpenDecoder(std::string_view encoding) {
  if (encoding == "replacement") return std::make_unique<ReplacementDecoder>();
  if (encoding == "x-user-defined") return std::make_unique<UserDefinedDecoder>();
  return platform::OpenTextDecoder(encoding);
}

}  // namespace charset
