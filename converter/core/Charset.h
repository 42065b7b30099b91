// The character set of a page, with CHARSET: found as HTML's prescan finds
// it, named as the Encoding standard names it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/TextDecoder.h"

namespace charset {

// The encoding that `label` names (ASCII blanks at its ends trimmed, letters
// in any case) by the Encoding standard's table of labels, in the
// standard's lower-case spelling ("latin1" -> "windows-1252"); empty for a
// label it does not list.
std::string_view EncodingOfLabel(std::string_view label);

// The bytes of a page that the prescan looks at for a declaration.
inline constexpr std::size_t kPrescanBytes = 1024;

struct PageCharset {
  std::string encoding;  // the Encoding standard's name
  std::size_t bom = 0;   // bytes of a byte-order mark at the start, dropped
};

// The character set of the page whose first bytes are `head` (all of it
// when `whole`), in this order:
//   - a byte-order mark: UTF-8, UTF-16BE or UTF-16LE;
//   - UTF-16 without a mark, when the first bytes are ASCII with a 0 byte
//     beside each and the declaration read in them names a UTF-16: its
//     order of bytes is the one the 0 bytes show;
//   - an XML declaration at the very start, "<?xml ... encoding=...?>";
//   - what HTML's prescan finds in the first kPrescanBytes: <meta charset>
//     or <meta http-equiv="Content-Type" content="...charset=...">, comments
//     and other tags skipped as the prescan skips them. A declared UTF-16
//     (in ASCII bytes, so not really UTF-16) is UTF-8, x-user-defined is
//     windows-1252, a label that names nothing is no declaration;
//   - without a declaration: UTF-8 when `head` is valid UTF-8 (a character
//     cut at its end counts as valid unless `whole`), else `fallback`.
PageCharset DetectCharset(std::string_view head, bool whole, const std::string& fallback);

// What HTML's prescan finds in `bytes` (only the first kPrescanBytes are
// looked at), or an XML declaration at their start: the declared encoding as
// it is named (a UTF-16 not yet read as UTF-8), empty for none.
std::string_view DeclaredEncoding(std::string_view bytes);

}  // namespace charset

namespace charset {

// The decoder of `encoding` (not UTF-8): the system's (platform::OpenTextDecoder),
// or our own for the two sets that are rules rather than tables:
// "replacement" (the whole input is one U+FFFD) and "x-user-defined" (0x80
// to 0xFF are U+F780 to U+F7FF). nullptr when the system cannot convert it.
std::unique_ptr<platform::TextDecoder> OpenDecoder(std::string_view encoding);

}  // namespace charset
