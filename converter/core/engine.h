// The conversion engine: one source file into one destination file.
//
// The markup scan drops comments, and every tag or character entity that the
// tables Tags and Symbols of the configuration do not name; it writes the configured bytes in place
// of the others and turns line breaks and tabs into blanks. The plain copy only
// normalises a few control bytes. A non-empty output ends with CR LF.
//
// The rules are stated whole, slow and obviously right, in the reference
// scanner (converter/reference/ReferenceScan.h); every fast path here is
// tested against it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/core/ENotValid.h"
#include "converter/core/INIFile.h"
#include "platform/FileSystem.h"

enum TConvertMode { cmPlain, cmMarkup, cmByExtension };

// Upper-cased extensions (dot included) that get the markup scan in cmByExtension.
inline constexpr std::array<std::string_view, 8> MarkupExtensions = {
    ".HTM", ".HTML", ".XML", ".HTT", ".EML", ".MHT", ".PHTML", ".SHTML"};

// Size of each buffer and of every read request. Neither this nor the write
// piece below shows in any output or message; they are as large as keeps the
// number of system calls near that of a plain copy (cat asks for 128 KiB),
// yet below the size from which the C library maps each allocation on its own
// (128 KiB): so the buffers come from the heap.
inline constexpr int BufferSize = 126976;  // 124 KiB
// Pending output bytes at which the next byte first causes a write.
inline constexpr int FlushLimit = BufferSize - 10;
// A source is read, mapped and partly converted on a second thread only from
// this size on (24 blocks, 3 MB), where the system tells the size: below it,
// the thread's start, its buffers' first touch and the hand-overs cost more
// than the second processor gives (a page of two blocks took a tenth longer).
inline constexpr std::uint64_t ReadAheadFrom = 24 * static_cast<std::uint64_t>(BufferSize);

// Converts the file `Source` into the file `Dest` and returns `Dest`. The
// paths are used as passed; the caller makes sure `Dest` is not empty and is
// not the source. On failure the destination this call created is deleted and
// ENotValid is raised with the first failure's text:
//   "Not specified source file!", "Can't open source file!",
//   "Can't create destination file!", "Can't read source file!",
//   "Can't write destination file!", "Can't close source file!",
//   "Can't close destination file!"; with CHARSET, before any byte is
//   written, "Can't convert source file's character set!" (DecodedSource.h).
// Errors of other kinds (out of memory) pass unchanged, after both files are
// closed and the created destination is deleted.
// The names are looked up in `tables`, which the call only reads.
std::string ConvertFile(const std::string& Source, const std::string& Dest, TConvertMode Mode,
                        const Tables& tables, platform::FileSystem& fs);

// The table lookups: the Value of the first entry of tables.Tags (or
// tables.Symbols) whose Name equals the upper-cased key, or the empty text.
std::string FindTag(const Tables& tables, std::string_view Key);
std::string FindSymbol(const Tables& tables, std::string_view Key);

// The extension of `path`: from its last '.' to the end, provided no '\', '/'
// or ':' follows that dot; otherwise empty.
std::string_view PathExtension(std::string_view path);
