// Rules of HTML's own reading that the configuration may switch on, in its
// section "[RULES]" (lines NAME = 1; 0 or no line leaves a rule off). Without
// them the scan is exactly the one the engine's header describes.
#pragma once

#include <array>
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

  bool operator==(const Rules&) const = default;
};

// The rules' names, as [RULES] spells them (upper case), and where each is kept.
struct RuleName {
  std::string_view name;
  bool Rules::*rule;
};
inline constexpr std::array<RuleName, 4> kRuleNames = {{
    {"COMMENTS", &Rules::comments},
    {"QUOTES", &Rules::quotes},
    {"REFERENCES", &Rules::references},
    {"NUMERIC", &Rules::numeric},
}};

// Whether `name` (upper-cased) is a rule's name.
inline bool IsRuleName(std::string_view name) {
  for (const RuleName& r : kRuleNames)
    if (r.name == name) return true;
  return false;
}

// The rules that the entries of [RULES] switch on: a rule is on when its
// first entry's first byte is not 0.
inline Rules RulesOf(const INIArray& table) {
  Rules rules;
  for (const RuleName& r : kRuleNames) {
    const std::optional<std::string_view> value = table.Find(r.name);
    rules.*r.rule = value && !value->empty() && (*value)[0] != '\0';
  }
  return rules;
}
