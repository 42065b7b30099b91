// The configuration file and the two replacement tables.
//
// The configuration names which tag and which character entity becomes which
// bytes. It has a section "[TAGS]" and a section "[SYMBOLS]", and may have
// "[SKIP]" (elements whose content is dropped), "[PRE]" (elements whose
// line breaks are kept) and "[RULES]" (which of HTML's own rules the scan
// follows, Rules.h); each entry line is
// NAME = byte, byte, ... (decimal, or hexadecimal after "$", "X" or "0X"; in
// "[RULES]" the value of FALLBACK is a text, a character set's label), with
// ";" starting a comment. Lines end at CR (CR LF counts once); a LF alone is an
// ordinary byte; byte 26 ends the file.
#pragma once

#include <cstddef>
#include <string>

#include "converter/core/ENotValid.h"
#include "converter/core/INIArray.h"
#include "converter/core/NameHash.h"
#include "converter/core/UpperCase.h"
#include "platform/FileSystem.h"

// The tables of the configuration, filled by LoadINIFile and only read
// afterwards: the tags and the character entities ("[TAGS]", "[SYMBOLS]");
// tags whose element content the scan drops ("[SKIP]", values unused), and
// tags whose element keeps its line breaks as the entry's bytes ("[PRE]");
// the rules switched on ("[RULES]"). The optional three stay empty for a
// file without those sections.
struct Tables {
  INIArray Tags;
  INIArray Symbols;
  INIArray SkipTags;
  INIArray PreTags;
  INIArray RuleEntries;
};

// The size of the loader's buffer and of its read requests.
inline constexpr std::size_t LoaderBlockSize = 126976;

// Appends the entries of the configuration file at `path` (trimmed of bytes 0
// to 32 at both ends) to the four tables of `tables`, each entry line to the
// table of the last header above it, and indexes them. The lines of
// "[SYMBOLS]" may be set aside unread in the block that holds them, to be
// read when that table is first looked at (INIArray). Raises ENotValid with one of:
//   ".INI file does not exists!"   no such file (a folder does not count)
//   "Can't open .INI file!"        the file cannot be opened for reading
//   "Can't read .INI file!"        reading fails
//   "Invalid format of INI file"   an entry line before the first header, a
//                                  "[RULES]" entry that names no rule, or a
//                                  FALLBACK entry that names no character set
//   "Can't close .INI file!"       closing fails after everything else worked
// The first failure stops the reading; entries added before it stay, indexed.
void LoadINIFile(const std::string& path, Tables& tables, platform::FileSystem& fs);
