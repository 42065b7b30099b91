// The optional sections [SKIP] (elements whose content is dropped) and
// [PRE] (elements whose line breaks are kept, as the entry's bytes).
#include "converter/core/ConvertEngine.h"

void TConvertEngine::PrepareSpecialTags() {
  const INIArray& skipTags = tables_.SkipTags;
  const INIArray& preTags = tables_.PreTags;
  special_ = skipTags.Count() > 0 || preTags.Count() > 0;
  for (const INIArray::Entry item : skipTags) MarkSpecial(item.Name);
  std::string closing;
  for (const INIArray::Entry item : preTags) {
    MarkSpecial(item.Name);
    closing.assign(1, '/');
    closing += item.Name;
    MarkSpecial(closing);
  }
  // Room for the longest pattern, so that skipping allocates nothing.
  skipPattern_.reserve(skipTags.MaxNameLength() + 2);
  skipBorder_.reserve(skipTags.MaxNameLength() + 3);
}

void TConvertEngine::MarkSpecial(std::string_view name) {
  const std::uint64_t hash = HashName(name);
  specialFilter_[hash >> 60] |= std::uint64_t{1} << ((hash >> 54) & 63);
}

TConvertEngine::Special TConvertEngine::AfterSpecialTag(std::string_view name, std::uint64_t hash) {
  const INIArray& preTags = tables_.PreTags;
  bool opens = false;
  std::string_view value;
  if (preTags.LookupPadded(name, hash, value)) {
    // Nested elements count; the outermost one's bytes stay in use.
    if (state_.preDepth++ == 0) preBreak_ = value;
    opens = true;
  } else if (state_.preDepth > 0 && ClosesPre(name)) {
    --state_.preDepth;
  }
  if (tables_.SkipTags.LookupPadded(name, hash, value)) {
    skipPattern_.assign("</");
    skipPattern_.append(name);
    // Knuth-Morris-Pratt: where a partial match goes on after a mismatch,
    // so that no byte is ever read twice or kept.
    const std::size_t full = skipPattern_.size();
    skipBorder_.assign(full + 1, 0);
    for (std::size_t i = 1, k = 0; i < full; ++i) {
      while (k > 0 && skipPattern_[i] != skipPattern_[k]) k = skipBorder_[k];
      if (skipPattern_[i] == skipPattern_[k]) ++k;
      skipBorder_[i + 1] = k;
    }
    return Special::kSkip;
  }
  if (opens && !DropLineBreak()) return Special::kEnded;
  return Special::kNone;
}

// The closing tag of a [PRE] element ends it as "</" + a [SKIP] name ends
// that element: the name alone or followed by one of kElementEnds. Of those,
// a space, CR, LF and '>' end the tag name before it; the scan collects '/',
// a tab and a form feed into it. A name longer than what is kept holds the
// byte after any [PRE] name, so its first bytes decide.
bool TConvertEngine::ClosesPre(std::string_view name) const {
  if (name.empty() || name.front() != '/') return false;
  const std::string_view element = name.substr(1, name.find_first_of("/\t\f", 1) - 1);
  std::string_view value;
  return tables_.PreTags.LookupPadded(element, HashNamePadded(element.data(), element.size()), value);
}

int TConvertEngine::SkipElement(std::size_t& length) {
  static constexpr scan::ByteSet kEnds = scan::SetOf(scan::kElementEnds);
  static constexpr scan::ByteSet kNameEnds = scan::SetOf(scan::kTagNameEnds);
  const std::string& pattern = skipPattern_;
  const std::size_t full = pattern.size();
  std::size_t matched = 0;
  unsigned char end = 0;
  // The bytes up to and including the next skipPattern_ (any letter case)
  // followed by one of kElementEnds.
  for (;;) {
    if (InPos >= InCount && !NextBlock()) return -1;
    if (matched == 0) {
      // Nothing matched yet: the next '<' is the first place worth a look.
      const char* from = InBuf + InPos;
      const void* hit = std::memchr(from, '<', static_cast<std::size_t>(InCount - InPos));
      if (hit == nullptr) {
        InPos = InCount;
        continue;
      }
      InPos = static_cast<int>(static_cast<const char*>(hit) + 1 - InBuf);
      matched = 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(InBuf[InPos++]);
    if (matched == full) {
      if (kEnds[c]) {
        end = c;
        break;
      }
      matched = skipBorder_[matched];
    }
    const char upper = static_cast<char>(kUpperCase[c]);
    while (matched > 0 && pattern[matched] != upper) matched = skipBorder_[matched];
    if (pattern[matched] == upper) ++matched;
  }
  // The closing tag, as the scan would have collected it from its '<': "/"
  // + the element's name (shorter than what is kept: [SKIP]'s names count in
  // it), then the byte after it.
  length = full - 1;
  std::memcpy(name_.data(), pattern.data() + 1, length);
  if (kNameEnds[end]) return end;
  if (length < tagKeep_) name_[length] = static_cast<char>(kUpperCase[end]);
  ++length;
  return CollectTagName(length);
}

// Browsers drop a line break directly after the opening tag of <pre>.
bool TConvertEngine::DropLineBreak() {
  int b = PeekByte();
  if (b == '\n') ++InPos;
  if (b != '\r') return b >= 0;
  ++InPos;
  b = PeekByte();
  if (b == '\n') ++InPos;
  return b >= 0;
}

bool TConvertEngine::LineBreakInPre(unsigned char c) {
  PutPreBreak();
  if (c != '\r') return true;
  const int b = PeekByte();
  if (b == '\n') ++InPos;
  return b >= 0;
}
