// The system's conversion into UTF-8 on Windows: MultiByteToWideChar into
// UTF-16, then WideCharToMultiByte into UTF-8. UTF-16 itself goes straight
// to the second step (swapped first when big-endian).
#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextDecoder.h"

namespace platform {
namespace {

// The Encoding standard's names and the code pages of the same sets (the
// standard's superset where it reads one: gbk as gb18030). Sets without a
// code page of their own (iso-8859-10, -14, -16) and iso-2022-jp (whose
// shifts a conversion in pieces would lose) are left out: the system
// cannot convert them.
struct CodePage {
  std::string_view encoding;
  UINT page;
};
constexpr std::array<CodePage, 34> kCodePages = {{
    {"ibm866", 866},          {"iso-8859-2", 28592},    {"iso-8859-3", 28593},    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},    {"iso-8859-6", 28596},    {"iso-8859-7", 28597},    {"iso-8859-8", 28598},
    {"iso-8859-8-i", 38598},  {"iso-8859-13", 28603},   {"iso-8859-15", 28605},   {"koi8-r", 20866},
    {"koi8-u", 21866},        {"macintosh", 10000},     {"windows-874", 874},     {"windows-1250", 1250},
    {"windows-1251", 1251},   {"windows-1252", 1252},   {"windows-1253", 1253},   {"windows-1254", 1254},
    {"windows-1255", 1255},   {"windows-1256", 1256},   {"windows-1257", 1257},   {"windows-1258", 1258},
    {"x-mac-cyrillic", 10017}, {"gbk", 54936},          {"gb18030", 54936},       {"big5", 950},
    {"euc-jp", 20932},        {"shift_jis", 932},       {"euc-kr", 949},          {"utf-16le", 1200},
    {"utf-16be", 1201},       {"utf-8", CP_UTF8},  // a locale whose code page is UTF-8
}};

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Appends the UTF-8 of `n` UTF-16 units; a lone surrogate gives U+FFFD.
void AppendUtf8(const wchar_t* w, std::size_t n, std::string& out) {
  if (n == 0) return;
  const int need = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
  if (need <= 0) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(need));
  WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), out.data() + at, need, nullptr, nullptr);
}

class Utf16Decoder final : public TextDecoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  std::size_t Decode(const char* in, std::size_t size, bool last, std::string& out) override {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    std::size_t units = size / 2;
    wide_.resize(units);
    for (std::size_t i = 0; i < units; ++i)
      wide_[i] = static_cast<wchar_t>(bigEndian_ ? (p[2 * i] << 8) | p[2 * i + 1] : p[2 * i] | (p[2 * i + 1] << 8));
    // A high surrogate at the end waits for its low one.
    if (!last && units > 0 && wide_[units - 1] >= 0xD800 && wide_[units - 1] <= 0xDBFF) --units;
    AppendUtf8(wide_.data(), units, out);
    if (!last) return units * 2;
    if (size % 2 != 0) out += kReplacement;  // half a unit at the end
    return size;
  }

 private:
  bool bigEndian_;
  std::vector<wchar_t> wide_;
};

class CodePageDecoder final : public TextDecoder {
 public:
  CodePageDecoder(UINT page, const CPINFO& info) : page_(page), info_(info) {}

  std::size_t Decode(const char* in, std::size_t size, bool last, std::string& out) override {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    // The whole characters, walked from the start (a trailing byte may look
    // like a lead byte): the last one cut by the end waits for the rest.
    std::size_t whole = 0;
    while (whole < size) {
      const std::size_t length = Length(p + whole, size - whole);
      if (length == 0) break;
      whole += length;
    }
    if (whole > 0) {
      const int need = MultiByteToWideChar(page_, 0, in, static_cast<int>(whole), nullptr, 0);
      if (need > 0) {
        wide_.resize(static_cast<std::size_t>(need));
        MultiByteToWideChar(page_, 0, in, static_cast<int>(whole), wide_.data(), need);
        AppendUtf8(wide_.data(), wide_.size(), out);
      }
    }
    if (!last || whole == size) return whole;
    out += kReplacement;  // a character cut by the end of the input
    return size;
  }

 private:
  // The bytes of the character at `p`, or 0 when the n bytes there end
  // inside it.
  std::size_t Length(const unsigned char* p, std::size_t n) const {
    const unsigned char b = p[0];
    if (info_.MaxCharSize == 1 || b < 0x80) return 1;
    std::size_t length = 1;
    if (page_ == 54936) {  // gb18030: four bytes when a digit follows the lead
      if (b == 0x80 || b == 0xFF) return 1;
      if (n < 2) return 0;
      length = p[1] >= 0x30 && p[1] <= 0x39 ? 4 : 2;
    } else if (page_ == 20932) {  // EUC-JP: 8F starts three bytes, 8E and A1-FE two
      length = b == 0x8F ? 3 : (b == 0x8E || b >= 0xA1) && b != 0xFF ? 2 : 1;
    } else {
      length = IsDBCSLeadByteEx(page_, b) ? 2 : 1;
    }
    return length <= n ? length : 0;
  }

  UINT page_;
  CPINFO info_;
  std::vector<wchar_t> wide_;
};

}  // namespace

std::unique_ptr<TextDecoder> OpenTextDecoder(std::string_view encoding) {
  for (const CodePage& cp : kCodePages) {
    if (cp.encoding != encoding) continue;
    if (cp.page == 1200 || cp.page == 1201) return std::make_unique<Utf16Decoder>(cp.page == 1201);
    UINT page = cp.page;
    // gbk without gb18030's code page (wine has none): the GBK code page,
    // which lacks only gb18030's four-byte characters.
    if (encoding == "gbk" && !IsValidCodePage(page)) page = 936;
    CPINFO info{};
    if (!IsValidCodePage(page) || !GetCPInfo(page, &info)) return nullptr;
    return std::make_unique<CodePageDecoder>(page, info);
  }
  return nullptr;
}

// The user's locale's ANSI code page, not the process's: GetACP() answers
// 65001 under the manifest's UTF-8 code page.
std::string SystemFallbackEncoding() {
  DWORD page = 0;
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&page), sizeof(page) / sizeof(WCHAR)) > 0) {
    if (page == 936) return "gbk";  // read as gb18030, its superset
    for (const CodePage& cp : kCodePages)
      if (cp.page == page) return std::string(cp.encoding);
  }
  return "windows-1252";
}

}  // namespace platform
