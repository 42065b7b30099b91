/*
 * Holds the window logic that needs no toolkit: the text lines of the configuration viewer and the
 * About box, the splitting of a file filter, and the run itself. TagsListing builds on
 * ConfigListing and then rewrites some of its lines. StartRun reaches the window only through
 * RunFace, for the busy state and the message.
 */
#include "converter/forms/windowrules.h"

#include "converter/core/Rules.h"
#include "converter/core/entry.h"

#include <utility>

// Values are shown as decimal byte codes: a Name "BR" with the bytes 13 and 10 gives "BR = 13,10",
// and an empty value gives "BR = ".
std::vector<std::string> ConfigListing(const INIArray& table) {
  std::vector<std::string> lines;
  lines.reserve(table.Count());
  for (const INIArray::Entry item : table) {
    std::string line(item.Name);
    line += " = ";
    for (std::size_t i = 0; i < item.Value.size(); ++i) {
      if (i > 0) line += ',';
      line += std::to_string(static_cast<unsigned char>(item.Value[i]));
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> TagsListing(const Tables& tables) {
  std::vector<std::string> lines = ConfigListing(tables.Tags);
  // A table without entries leaves out its header too.
  for (const auto& [header, table] : {std::pair<const char*, const INIArray*>{"[SKIP]", &tables.SkipTags},
                                      std::pair<const char*, const INIArray*>{"[PRE]", &tables.PreTags},
                                      std::pair<const char*, const INIArray*>{"[RULES]", &tables.RuleEntries}}) {
    if (table->Count() == 0) continue;
    lines.push_back(header);
    for (std::string& line : ConfigListing(*table)) lines.push_back(std::move(line));
    if (table != &tables.RuleEntries) continue;
    // A rule whose value is a text (FALLBACK's label) shows the text.
    std::size_t at = lines.size() - table->Count();
    // This relies on ConfigListing giving one line per entry in table order: with 10 lines of
    // which the last 3 are rules, at starts at 7.
    for (const INIArray::Entry item : *table) {
      if (IsTextRule(item.Name)) lines[at] = std::string(item.Name) + " = " + std::string(item.Value);
      ++at;
    }
  }
  return lines;
}

std::vector<std::string> AboutInfoLines() {
  return {"This is a freeware program that converts ",
          "HTML files into text format.",
          "",
          "See additional information at ",
          kHomePageText,
          "or ",
          kAuthorPageText,
          "or contact us by e-mail:  ",
          kContactMailText};
}

// "Text|*.txt|All|*.*" gives two entries. A last part without a partner is dropped, so an empty
// filter gives none.
std::vector<FilterEntry> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<FilterEntry> entries;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) entries.push_back({parts[i], parts[i + 1]});
  return entries;
}

namespace {

// The hourglass for as long as it lives.
class Busy {
 public:
  explicit Busy(RunFace& face) : face_(face) { face_.SetBusy(true); }
  ~Busy() { face_.SetBusy(false); }
  // A copy would switch the busy state off a second time, and too early.
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  RunFace& face_;
};

}  // namespace

void StartRun(const std::string& source, const std::string& destination, const Tables& tables,
              platform::FileSystem& fs, RunFace& face) {
  std::string result;
  {
    // The inner block ends the busy state before the message is shown; the destructor also ends it
    // when ConvertRequest throws.
    Busy busy(face);
    result = ConvertRequest(source, destination, tables, fs);
  }
  if (!result.empty()) face.ShowMessage(result);
}
