/*
 * Carries one conversion from opening the source to removing a failed destination, and answers
 * table lookups by upper-cased key. ConvertFile opens both files, puts a DecodedSource in front of
 * the source when the rules ask for a character set, then drives a TConvertEngine through first
 * block, scan and finish, in that order. Errors on the way are caught and held, so the closing
 * steps still run before anything is deleted or thrown again.
 */
#include "converter/core/engine.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

#include "converter/core/Charset.h"
#include "converter/core/ConvertEngine.h"
#include "converter/core/DecodedSource.h"
#include "converter/core/Rules.h"
#include "converter/core/UpperCase.h"
#include "platform/TextRules.h"

namespace {

// The hash is taken from the upper-cased key, not from Key as passed. A missing name and a name
// with an empty value both give the empty text.
std::string FindIn(const INIArray& table, std::string_view Key) {
  const std::string key = UpperText(Key);
  std::string_view value;
  return table.Lookup(key, HashName(key), value) ? std::string(value) : std::string();
}

}  // namespace

std::string FindTag(const Tables& tables, std::string_view Key) { return FindIn(tables.Tags, Key); }

std::string FindSymbol(const Tables& tables, std::string_view Key) { return FindIn(tables.Symbols, Key); }

std::string_view PathExtension(std::string_view path) { return platform::ExtensionOf(path); }

std::string ConvertFile(const std::string& Source, const std::string& Dest, TConvertMode Mode,
                        const Tables& tables, platform::FileSystem& fs) {
  std::optional<ENotValid> error;  // the first failure
  std::exception_ptr foreign;      // an error of another kind, passed on
  std::shared_ptr<platform::InputFile> src;
  std::unique_ptr<platform::OutputFile> dst;
  // A read ahead still under way when the conversion failed: the reading
  // thread closes the source once the read returns, and the failure does
  // not wait for it.
  bool sourceHandedOver = false;
  try {
    if (Source.empty()) throw ENotValid("Not specified source file!");
    src = fs.OpenRead(Source);
    if (!src) throw ENotValid("Can't open source file!");
    dst = fs.Create(Dest);
    if (!dst) throw ENotValid("Can't create destination file!");
    const Rules rules = RulesOf(tables.RuleEntries);
    if (rules.charset) {
      const std::string fallback = rules.fallback.empty() ? platform::SystemFallbackEncoding()
                                                          : std::string(charset::EncodingOfLabel(rules.fallback));
      // From here src is the decoding wrapper, so the engine's reads and the Close below go
      // through it.
      src = std::make_shared<DecodedSource>(std::move(src), fallback);
    }

    TConvertEngine engine(tables, src, *dst, &sourceHandedOver);
    engine.ReadFirstBlock();
    bool markup = Mode == cmMarkup;
    if (Mode == cmByExtension) {
      // "Page.Html" gives ".HTML" and gets the markup scan; "page.txt" or a name without extension
      // gets the plain copy.
      std::string ext = UpperText(PathExtension(Source));
      markup = std::find(MarkupExtensions.begin(), MarkupExtensions.end(), ext) !=
               MarkupExtensions.end();
    }
    if (markup)
      engine.ConvertMarkup();
    else
      engine.ConvertPlain();
    engine.Finish();
  } catch (const ENotValid& e) {
    error = e;
  } catch (...) {
    foreign = std::current_exception();
  }

  bool failed = error.has_value() || foreign != nullptr;
  // A failed close is reported only when nothing failed earlier, but it still makes the conversion
  // fail.
  if (src && !sourceHandedOver && !src->Close()) {
    if (!failed) error = ENotValid("Can't close source file!");
    failed = true;
  }
  if (dst && !dst->Close()) {
    if (!failed) error = ENotValid("Can't close destination file!");
    failed = true;
  }
  if (!failed) return Dest;

  // Without a dst nothing was created here, so a file already at Dest is left alone.
  if (dst) fs.DeleteCreated(Dest, dst->Id());
  if (foreign) std::rethrow_exception(foreign);
  throw *error;
}
