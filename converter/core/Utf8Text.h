// UTF-8 as the Encoding standard reads it: our own, since a page in UTF-8
// needs no conversion, only a check (CHARSET). A sequence that is not valid
// gives one U+FFFD for each of its maximal parts that could begin a valid
// one; a byte that can begin none gives one of its own.
#pragma once

#include <cstddef>
#include <string>

namespace utf8 {

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

enum class Sequence { kValid, kInvalid, kCut };
// The sequence at `p` (n > 0 bytes): valid (`length` its bytes), invalid
// (`length` the bytes that one U+FFFD stands for), or cut by the end of the
// n bytes while valid so far (`length` = n).
Sequence Next(const unsigned char* p, std::size_t n, std::size_t& length);

// The bytes of [p, p + n) up to the first that does not begin a whole valid
// sequence (n when all is valid). Runs of ASCII are checked eight at a time.
std::size_t ValidPrefix(const char* p, std::size_t n);

// Appends [p, p + n) to `out` with every invalid sequence replaced; a
// sequence cut at the end is left (unless `last`, when it is replaced too).
// Returns the bytes taken.
std::size_t Repair(const char* p, std::size_t n, bool last, std::string& out);

}  // namespace utf8
