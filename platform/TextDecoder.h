// The system's conversion of a character set into UTF-8: iconv of the C
// library on POSIX (platform/posix), MultiByteToWideChar and
// WideCharToMultiByte on Windows (platform/win32). No character set's table
// is ours.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Converts the bytes of one character set into UTF-8, a piece at a time.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  // Converts [in, in + size) and appends the UTF-8 to `out`; returns the bytes
  // taken. A character cut at the end is left (not taken) unless `last`;
  // then it, and every byte or sequence that is not valid in the set, gives
  // U+FFFD. Everything else is taken. Never fails: a piece that ends inside a
  // character is a matter of carrying those bytes to the next call.
  virtual std::size_t Decode(const char* in, std::size_t size, bool last, std::string& out) = 0;
};

// A decoder of the character set `encoding`, named as the Encoding standard
// names it (lower case: "windows-1252", "shift_jis", "utf-16le", ...), or
// nullptr when the system cannot convert it. UTF-8 itself is not asked for.
std::unique_ptr<TextDecoder> OpenTextDecoder(std::string_view encoding);

// The character set of a page that declares none and is not UTF-8, when the
// configuration names none: the ANSI code page of the user's locale on
// Windows, windows-1252 elsewhere; named as above.
std::string SystemFallbackEncoding();

}  // namespace platform
