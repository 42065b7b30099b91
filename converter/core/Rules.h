// Rules of HTML's own reading that the configuration may switch on, in its
// section "[RULES]" (lines NAME = 1; 0 or no line leaves a rule off). Without
// them the scan is exactly the one the engine's header describes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "converter/core/INIFile.h"

struct Rules {
  // COMMENTS: "<!--" opens a comment whatever follows it; it ends at the
  // first "-->" or "--!>"; "<!-->" and "<!--->" are empty comments.
  bool comments = false;
  // QUOTES: inside a tag, after its name, a '>' within an attribute value in
  // single or double quotes does not end the tag.
  bool quotes = false;
  // REFERENCES: a named reference is '&' and letters and digits, a numeric
  // one "&#" and digits or "&#x" and hex digits; the name ends at the first
  // other byte, which is read as usual (a ';' right after it belongs to it).
  // A name that [SYMBOLS] does not list is written as it stands.
  bool references = false;
  // NUMERIC: with REFERENCES, a numeric reference that [SYMBOLS] does not
  // list writes its character as UTF-8 (0, surrogates and values past
  // U+10FFFF as U+FFFD; 0x80-0x9F as the windows-1252 characters).
  bool numeric = false;
  // WHITESPACE: a run of the text's blanks, tabs and line breaks writes one
  // blank, none at the start of an output line and none at its end; the
  // bytes of the tables' values and [PRE] text stay as they are; at most
  // `emptyLines` empty lines in a row, none at the start of the output or
  // before its end (TextLines.h).
  bool whitespace = false;
  // EMPTYLINES: with WHITESPACE, the most empty lines in a row: the value's
  // first byte (EMPTYLINES = 1); one without the entry.
  unsigned char emptyLines = 1;
  // BULLETS: with WHITESPACE, the bytes that end a value at the start of a
  // line (a list item's bullet, a definition's indent) stand on the line of
  // the words that follow, also when a paragraph or a division opens the
  // item; a nested list still starts its own line. An item with no words
  // before the next one, a nested list or the end writes no bullet.
  bool bullets = false;
  // CHARSET: the source is read in its own character set (the one it
  // declares, found as HTML's prescan finds it: Charset.h) and handed to the
  // scan as UTF-8, bytes not valid in it as U+FFFD; the tables' bytes are
  // written as they are.
  bool charset = false;
  // FALLBACK: with CHARSET, the character set of a page that declares none
  // and is not UTF-8, a label of the Encoding standard ("windows-1250"), the
  // entry's text as it stands; without the entry, the system's
  // (platform::SystemFallbackEncoding).
  std::string fallback;
  // NUMBERS: the items of an <ol> are numbered where the value of LI writes
  // a bullet: the bytes of that value after its last line break, but for
  // the blanks and tabs they begin and end with, are the bullet, and they
  // give way to the item's number and a dot ("1.", from the list's start
  // attribute when it holds an integer; letters or Roman numerals by its
  // type "a", "A", "i", "I"). Lists count on their own, nested
  // ones too, to a depth of ListState::kDepth (ScanState.h); deeper, and in
  // a <ul> or <menu>, items keep the bullet.
  bool numbers = false;
  // IMAGES: an <img> with an alt attribute writes the attribute's value
  // where the image stands, read as text (its references too); an empty alt
  // or none writes nothing.
  bool images = false;

  bool operator==(const Rules&) const = default;
};

// The rules' names, as [RULES] spells them (upper case), and where each is
// kept: a rule switched on or off, a number, or a text (an entry whose
// value the loader keeps as it stands: IsTextRule).
struct RuleName {
  std::string_view name;
  bool Rules::*rule = nullptr;
  unsigned char Rules::*number = nullptr;
  std::string Rules::*text = nullptr;
};
inline constexpr std::array<RuleName, 11> kRuleNames = {{
    {"COMMENTS", &Rules::comments},
    {"QUOTES", &Rules::quotes},
    {"REFERENCES", &Rules::references},
    {"NUMERIC", &Rules::numeric},
    {"WHITESPACE", &Rules::whitespace},
    {"EMPTYLINES", nullptr, &Rules::emptyLines},
    {"BULLETS", &Rules::bullets},
    {"CHARSET", &Rules::charset},
    {"FALLBACK", nullptr, nullptr, &Rules::fallback},
    {"NUMBERS", &Rules::numbers},
    {"IMAGES", &Rules::images},
}};

// Whether `name` (upper-cased) is a rule's name.
inline bool IsRuleName(std::string_view name) {
  for (const RuleName& r : kRuleNames)
    if (r.name == name) return true;
  return false;
}

// Whether `name` (upper-cased) is a rule whose value is a text.
inline bool IsTextRule(std::string_view name) {
  for (const RuleName& r : kRuleNames)
    if (r.name == name) return r.text != nullptr;
  return false;
}

// The rules that the entries of [RULES] switch on: a rule is on when its
// first entry's first byte is not 0; a number is its first entry's first
// byte (an entry without bytes leaves its default); a text is its first
// entry's value.
inline Rules RulesOf(const INIArray& table) {
  Rules rules;
  for (const RuleName& r : kRuleNames) {
    const std::optional<std::string_view> value = table.Find(r.name);
    const bool given = value && !value->empty();
    if (r.rule != nullptr) rules.*r.rule = given && (*value)[0] != '\0';
    if (r.number != nullptr && given) rules.*r.number = static_cast<unsigned char>((*value)[0]);
    if (r.text != nullptr && value) rules.*r.text = std::string(*value);
  }
  return rules;
}
