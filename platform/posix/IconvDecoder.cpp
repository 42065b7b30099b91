// The system's conversion into UTF-8 on POSIX: iconv of the C library.
#include <errno.h>
#include <iconv.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/TextDecoder.h"

namespace platform {
namespace {

// The Encoding standard's names and iconv's names for the same sets; where
// the standard's set is a superset of the one of its label, the superset
// (gbk reads as gb18030, big5 as Big5-HKSCS, shift_jis as windows-31j,
// euc-kr as windows-949).
struct IconvName {
  std::string_view encoding;
  const char* iconv;
  std::size_t unit;  // bytes skipped at an invalid sequence
};
constexpr std::array<IconvName, 37> kIconvNames = {{
    {"ibm866", "IBM866", 1},
    {"iso-8859-2", "ISO-8859-2", 1},
    {"iso-8859-3", "ISO-8859-3", 1},
    {"iso-8859-4", "ISO-8859-4", 1},
    {"iso-8859-5", "ISO-8859-5", 1},
    {"iso-8859-6", "ISO-8859-6", 1},
    {"iso-8859-7", "ISO-8859-7", 1},
    {"iso-8859-8", "ISO-8859-8", 1},
    {"iso-8859-8-i", "ISO-8859-8", 1},
    {"iso-8859-10", "ISO-8859-10", 1},
    {"iso-8859-13", "ISO-8859-13", 1},
    {"iso-8859-14", "ISO-8859-14", 1},
    {"iso-8859-15", "ISO-8859-15", 1},
    {"iso-8859-16", "ISO-8859-16", 1},
    {"koi8-r", "KOI8-R", 1},
    {"koi8-u", "KOI8-U", 1},
    {"macintosh", "MACINTOSH", 1},
    {"windows-874", "CP874", 1},
    {"windows-1250", "CP1250", 1},
    {"windows-1251", "CP1251", 1},
    {"windows-1252", "CP1252", 1},
    {"windows-1253", "CP1253", 1},
    {"windows-1254", "CP1254", 1},
    {"windows-1255", "CP1255", 1},
    {"windows-1256", "CP1256", 1},
    {"windows-1257", "CP1257", 1},
    {"windows-1258", "CP1258", 1},
    {"x-mac-cyrillic", "MAC-CYRILLIC", 1},
    {"gbk", "GB18030", 1},
    {"gb18030", "GB18030", 1},
    {"big5", "BIG5-HKSCS", 1},
    {"euc-jp", "EUC-JP", 1},
    {"iso-2022-jp", "ISO-2022-JP", 1},
    {"shift_jis", "WINDOWS-31J", 1},
    {"euc-kr", "CP949", 1},
    {"utf-16le", "UTF-16LE", 2},
    {"utf-16be", "UTF-16BE", 2},
}};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

class IconvDecoder final : public TextDecoder {
 public:
  IconvDecoder(iconv_t cd, std::size_t unit) : cd_(cd), unit_(unit) {}
  ~IconvDecoder() override { iconv_close(cd_); }
  IconvDecoder(const IconvDecoder&) = delete;
  IconvDecoder& operator=(const IconvDecoder&) = delete;

  std::size_t Decode(const char* in, std::size_t size, bool last, std::string& out) override {
    char* ip = const_cast<char*>(in);
    std::size_t il = size;
    std::size_t used = out.size();
    // Four bytes of UTF-8 for each byte in is more than any of the sets
    // needs; E2BIG grows it all the same.
    out.resize(used + 4 * size + 16);
    for (;;) {
      char* op = out.data() + used;
      std::size_t ol = out.size() - used;
      if (il == 0) break;
      const std::size_t r = iconv(cd_, &ip, &il, &op, &ol);
      used = static_cast<std::size_t>(op - out.data());
      if (r != static_cast<std::size_t>(-1)) continue;
      const int error = errno;
      if (error == E2BIG) {
        out.resize(out.size() * 2 + 16);
      } else if (error == EILSEQ || (error == EINVAL && last)) {
        // Not valid here, or cut by the end: U+FFFD, and on after it.
        const std::size_t skip = error == EINVAL ? il : std::min(unit_, il);
        if (out.size() - used < kReplacement.size()) out.resize(out.size() + 16);
        out.replace(used, kReplacement.size(), kReplacement);
        used += kReplacement.size();
        ip += skip;
        il -= skip;
      } else {
        break;  // EINVAL: a character cut at the end, left for the next call
      }
    }
    out.resize(used);
    return size - il;
  }

 private:
  iconv_t cd_;
  std::size_t unit_;
};

}  // namespace

std::unique_ptr<TextDecoder> OpenTextDecoder(std::string_view encoding) {
  for (const IconvName& name : kIconvNames) {
    if (name.encoding != encoding) continue;
    iconv_t cd = iconv_open("UTF-8", name.iconv);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return std::make_unique<IconvDecoder>(cd, name.unit);
  }
  return nullptr;
}

std::string SystemFallbackEncoding() { return "windows-1252"; }

}  // namespace platform
