#include "converter/INIFile.h"

#include <array>

#include "platform/StrToInt.h"

INIArray Tags;
INIArray Symbols;

namespace {

// Small letters and their capitals, matched by place: a-z, then the 33
// Russian letters of Windows-1251 in alphabet order (0xB8 between 0xE5 and 0xE6).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i);
  for (int c = 0x61; c <= 0x7A; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  for (int c = 0xE0; c <= 0xFF; ++c) t[c] = static_cast<unsigned char>(c - 0x20);
  t[0xB8] = 0xA8;
  return t;
}
constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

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

char UpperChar(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }

std::string UpperText(std::string_view text) {
  std::string out(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = UpperChar(text[i]);
  return out;
}

void INIArray::Add(INIItem item) {
  if (item.Name.size() > maxNameLength_) maxNameLength_ = item.Name.size();
  // try_emplace keeps the first entry of a name: later duplicates are listed
  // but never found.
  first_.try_emplace(item.Name, static_cast<std::uint32_t>(items_.size()));
  items_.push_back(std::move(item));
}

void INIArray::Clear() {
  items_.clear();
  first_.clear();
  maxNameLength_ = 0;
}

const std::string* INIArray::Find(std::string_view upperKey) const {
  if (upperKey.size() > maxNameLength_) return nullptr;
  auto it = first_.find(upperKey);
  return it == first_.end() ? nullptr : &items_[it->second].Value;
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
      char c = buf_[pos_];
      if (c == 26) {  // Ctrl-Z: the data stops here
        ended_ = true;
        count_ = pos_;
        return any;
      }
      ++pos_;
      if (c == '\r') {
        // A LF right after the CR belongs to the line end.
        if (pos_ < count_ || Fill()) {
          if (buf_[pos_] == '\n') ++pos_;
        }
        return true;
      }
      line.push_back(c);
      any = true;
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
  while (reader.Next(raw)) {
    std::string upper = UpperText(Trim(raw));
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
