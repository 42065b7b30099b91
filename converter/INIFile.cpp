#include "converter/INIFile.h"

#include <algorithm>
#include <array>

#include "platform/StrToInt.h"
#include "platform/TextRules.h"

INIArray Tags;
INIArray Symbols;
INIArray SkipTags;
INIArray PreTags;

namespace {

std::string_view Trim(std::string_view s) { return platform::TrimBlanks(s); }

// The token before the first `sep`; `text` keeps what follows it.
std::string_view CutAt(std::string_view& text, char sep) {
  std::size_t at = text.find(sep);
  if (at == std::string_view::npos) {
    std::string_view token = text;
    text = {};
    return token;
  }
  std::string_view token = text.substr(0, at);
  text.remove_prefix(at + 1);
  return token;
}

}  // namespace

std::string UpperText(std::string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = UpperChar(text[i]);
  return out;
}

void INIArray::Add(INIItem item) {
  if (item.Name.size() > maxNameLength_) maxNameLength_ = item.Name.size();
  const std::uint64_t hash = HashName(item.Name);
  // A later entry of a name already indexed is listed but never found.
  if (Find(item.Name, hash) == nullptr) {
    if ((names_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    std::size_t slot = SlotOf(hash);
    while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = static_cast<std::uint32_t>(items_.size() + 1);
    ++names_;
  }
  hashes_.push_back(hash);
  items_.push_back(std::move(item));
}

void INIArray::Rehash(std::size_t slotCount) {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(slotCount, 0);
  for (std::uint32_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = SlotOf(hashes_[entry - 1]);
    while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
    slots_[slot] = entry;
  }
}

void INIArray::Clear() {
  items_.clear();
  slots_.clear();
  hashes_.clear();
  names_ = 0;
  maxNameLength_ = 0;
}


namespace {

// Reads the configuration file line by line.
class LineReader {
 public:
  explicit LineReader(platform::InputFile& file) : file_(file) {}

  // The next line without its line end; false at the end of the data.
  bool Next(std::string& line) {
    line.clear();
    bool any = false;  // a line has begun (some byte or its line end was seen)
    for (;;) {
      if (pos_ == count_ && !Fill()) return any;
      // Take the run of ordinary bytes up to the next CR or Ctrl-Z at once.
      const char* p = buf_.data() + pos_;
      const char* end = buf_.data() + count_;
      const char* q = p;
      while (q < end && *q != '\r' && *q != 26) ++q;
      if (q > p) {
        line.append(p, q);
        any = true;
        pos_ += static_cast<std::size_t>(q - p);
        continue;
      }
      if (*q == 26) {  // Ctrl-Z: the data stops here
        ended_ = true;
        count_ = pos_;
        return any;
      }
      ++pos_;  // the CR
      // A LF right after the CR belongs to the line end.
      if ((pos_ < count_ || Fill()) && buf_[pos_] == '\n') ++pos_;
      return true;
    }
  }

 private:
  bool Fill() {
    if (ended_) return false;
    std::size_t got = 0;
    if (!file_.Read(buf_.data(), buf_.size(), got)) throw ENotValid("Can't read .INI file!");
    pos_ = 0;
    count_ = got;
    if (got == 0) ended_ = true;
    return got > 0;
  }

  platform::InputFile& file_;
  std::array<char, 16384> buf_;
  std::size_t pos_ = 0;
  std::size_t count_ = 0;
  bool ended_ = false;
};

void ReadEntries(platform::InputFile& file) {
  LineReader reader(file);
  INIArray* current = nullptr;
  std::string raw;
  std::string upper;
  while (reader.Next(raw)) {
    std::string_view trimmed = Trim(raw);
    upper.resize(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size(); ++i) upper[i] = UpperChar(trimmed[i]);
    std::string_view rest = upper;
    std::string_view line = CutAt(rest, ';');  // the comment goes
    if (line.empty()) continue;
    if (line == "[TAGS]") {
      current = &Tags;
      continue;
    }
    if (line == "[SYMBOLS]") {
      current = &Symbols;
      continue;
    }
    if (line == "[SKIP]") {
      current = &SkipTags;
      continue;
    }
    if (line == "[PRE]") {
      current = &PreTags;
      continue;
    }
    if (current == nullptr) throw ENotValid("Invalid format of INI file");

    INIItem item;
    item.Name = std::string(Trim(CutAt(line, '=')));
    while (!line.empty()) {
      std::int32_t number = 0;
      if (platform::TryStrToInt(Trim(CutAt(line, ',')), number) && number >= 0 && number <= 255)
        item.Value.push_back(static_cast<char>(number));
    }
    current->Add(std::move(item));
  }
}

}  // namespace

void LoadINIFile(const std::string& path, platform::FileSystem& fs) {
  const std::string name(Trim(path));
  if (!fs.Exists(name)) throw ENotValid(".INI file does not exists!");
  std::unique_ptr<platform::InputFile> file = fs.OpenRead(name);
  if (!file) throw ENotValid("Can't open .INI file!");
  try {
    ReadEntries(*file);
  } catch (...) {
    file->Close();  // the first failure is the one reported
    throw;
  }
  if (!file->Close()) throw ENotValid("Can't close .INI file!");
}
