// Peak memory of conversions whose names never end: a source of SIZE bytes
// (default 200 MB) that opens a tag, an entity, a comment or a skipped tag
// and never closes it, and (when CONFIG lists SCRIPT under [SKIP]) a script
// element that never ends. Prints the process's peak resident size after each.
//
//   peak_memory [CONFIG] [SIZE]
//
// With CONFIG (an Orvello.INI) the tables are loaded first, as the program
// does. Prints figures only.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/core/engine.h"

namespace {

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Writes `head` and then filler bytes up to `size` bytes, a block at a time.
void MakeSource(const std::string& path, const std::string& head, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  const std::string block(1 << 20, 'a');
  for (std::size_t written = head.size(); written < size; written += block.size())
    out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
}

}  // namespace

int main(int argc, char** argv) {
  Tables tables;
  if (argc > 1) LoadINIFile(argv[1], tables, platform::RealFileSystem());
  const std::size_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200000000;
  const auto dir = std::filesystem::temp_directory_path() / ("peak_memory_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string source = (dir / "in.htm").string(), dest = (dir / "out.txt").string();

  std::printf("tables: %zu tags, %zu symbols; source %zu bytes\n", tables.Tags.Count(), tables.Symbols.Count(), size);
  std::printf("peak before converting: %ld KiB\n", PeakKiB());
  const std::pair<const char*, std::string> cases[] = {
      {"tag name", "text<"}, {"entity name", "text&"}, {"comment", "text<!-- "}, {"skipped tag", "text<p "},
      {"script", "text<script>"}};
  for (const auto& [name, head] : cases) {
    // Without [SKIP] the script's content would be text: SIZE bytes of output.
    if (head == "text<script>" && !tables.SkipTags.Find("SCRIPT")) continue;
    MakeSource(source, head, size);
    ConvertFile(source, dest, cmMarkup, tables, platform::RealFileSystem());
    std::printf("%-12s output %6ju bytes, peak %ld KiB\n", name,
                static_cast<std::uintmax_t>(std::filesystem::file_size(dest)), PeakKiB());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
