// CHARSET in the reference scan: the whole source decoded at once, then
// scanned as any source is. The character set is found by the engine's own
// rule (charset::DetectCharset over the same first bytes) and converted by
// the same system converter, in one call; UTF-8 is decoded here the plain
// way, by the table of well-formed sequences, one U+FFFD for each maximal
// part of an ill-formed one. What this holds the engine to is that reading
// in blocks, with characters cut at any place, changes nothing.
//
// For the tests and the fuzz targets only; the programs never include it.
#pragma once

#include <memory>
#include <string>

#include "converter/core/Charset.h"
#include "converter/core/DecodedSource.h"
#include "converter/core/ENotValid.h"
#include "converter/core/Rules.h"
#include "platform/TextDecoder.h"

namespace reference {

// Well-formed UTF-8 (the Unicode standard's table): the lead's range, the
// range of the byte after it, and the sequence's length; every further byte
// is 80 to BF.
struct ReferenceUtf8Row {
  unsigned char leadLo, leadHi, nextLo, nextHi;
  std::size_t length;
};
inline constexpr ReferenceUtf8Row kReferenceUtf8[] = {
    {0x00, 0x7F, 0x00, 0x00, 1}, {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
    {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
    {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
};

inline std::string ReferenceUtf8(const std::string& s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    const ReferenceUtf8Row* row = nullptr;
    for (const ReferenceUtf8Row& r : kReferenceUtf8)
      if (lead >= r.leadLo && lead <= r.leadHi) row = &r;
    if (row == nullptr) {  // a byte that begins nothing
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t k = 1;  // the bytes that fit so far
    while (k < row->length && i + k < s.size()) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      const unsigned char lo = k == 1 ? row->nextLo : 0x80, hi = k == 1 ? row->nextHi : 0xBF;
      if (b < lo || b > hi) break;
      ++k;
    }
    if (k == row->length)
      out += s.substr(i, k);
    else
      out += "\xEF\xBF\xBD";
    i += k;
  }
  return out;
}

// The source as the scan reads it with CHARSET; raises ENotValid with
// kCharsetMessage when the system cannot convert its character set.
inline std::string ReferenceDecode(const std::string& src, const Rules& rules) {
  const std::string fallback = rules.fallback.empty() ? platform::SystemFallbackEncoding()
                                                      : std::string(charset::EncodingOfLabel(rules.fallback));
  const bool whole = src.size() < DecodedSource::kHeadBytes;
  const charset::PageCharset page = charset::DetectCharset(src.substr(0, DecodedSource::kHeadBytes), whole, fallback);
  const std::string body = src.substr(page.bom);
  if (page.encoding == "utf-8") return ReferenceUtf8(body);
  const std::unique_ptr<platform::TextDecoder> decoder = charset::OpenDecoder(page.encoding);
  if (!decoder) throw ENotValid(kCharsetMessage);
  std::string out;
  decoder->Decode(body.data(), body.size(), true, out);
  return out;
}

}  // namespace reference
