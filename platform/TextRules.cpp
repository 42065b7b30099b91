#include "platform/TextRules.h"

#include <locale>
#include <stdexcept>

namespace platform {

namespace {

// One UTF-8 sequence at `s[i]`: its code point and length, or length 0 when
// the bytes there are no valid, shortest-form sequence.
struct Decoded {
  char32_t code = 0;
  std::size_t length = 0;
};

Decoded DecodeUtf8(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return {b, 1};
  // A continuation byte (0x80 to 0xBF) cannot start a sequence and gets length 0.
  std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  // The size test must come before the loop, which reads n - 1 bytes further on.
  if (n == 0 || b > 0xF4 || i + n > s.size()) return {};
  // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
  // For C3 89 this gives 3, and the loop then makes (3 << 6) | 9 = 0xC9.
  char32_t code = b & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms such as C0 80, values past Unicode's end and surrogates.
  if (code < kShortest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, n};
}


// Lower-cases one character by the Unicode rules of the C library's UTF-8
// locale; where the library has none, ASCII letters only.
char32_t LowerCase(char32_t code) {
  // Built once, on the first call; std::locale throws when the system lacks the named locale.
  static const std::locale utf8 = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  // A wchar_t under four bytes cannot hold every code point, so there only ASCII changes.
  if (code < 0x80 || sizeof(wchar_t) < 4) {
    return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
  }
  const wchar_t lower = std::use_facet<std::ctype<wchar_t>>(utf8).tolower(static_cast<wchar_t>(code));
  const char32_t result = static_cast<char32_t>(lower);
  return result <= 0x10FFFF ? result : code;
}

}  // namespace

void EncodeUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::size_t NameStart(std::string_view path) {
  const std::size_t end = path.find_last_of(kFolderEnds);
  return end == std::string_view::npos ? 0 : end + 1;
}

std::string_view FileNameOf(std::string_view path) { return path.substr(NameStart(path)); }

std::string_view FolderOf(std::string_view path) { return path.substr(0, NameStart(path)); }

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string DefaultTitle(std::string_view programPath) {
  std::string_view name = FileNameOf(programPath);
  // Without a dot, find gives npos and the whole name stays; a name starting with a dot gives an
  // empty title.
  name = name.substr(0, name.find('.'));
  std::string title;
  title.reserve(name.size());
  bool first = true;
  for (std::size_t i = 0; i < name.size();) {
    const Decoded d = DecodeUtf8(name, i);
    if (d.length == 0) {  // not UTF-8: the byte stays
      title += name[i++];
      // An invalid byte also counts as the first character, so letters after it are lower-cased.
      first = false;
      continue;
    }
    EncodeUtf8(first ? d.code : LowerCase(d.code), title);
    first = false;
    i += d.length;
  }
  return title;
}

}  // namespace platform
