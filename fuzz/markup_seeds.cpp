// Makes the engine fuzz target's seeds from the markup examples of the engine
// tests, so that the examples are written once:
//   markup_seeds EXAMPLES FOLDER
// empties FOLDER and writes one seed an example into it, named after the
// example's line. A seed is the fuzz target's input: a byte that picks the
// tables (with [SKIP] and [PRE] for the examples that have them, and always
// the empty and the long names), the read sizes and whether the rules of
// [RULES] are on (one after another from example to example: every other
// example with them), then the example's input.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "converter/core/engine.h"
#include "tests/support/MarkupExamples.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: markup_seeds EXAMPLES FOLDER\n");
    return 2;
  }
  const testing_support::MarkupExampleFile file = testing_support::ReadMarkupExamples(argv[1], BufferSize);
  if (!file.error.empty() || file.examples.empty()) {
    std::fprintf(stderr, "markup_seeds: %s\n", file.error.empty() ? "no examples" : file.error.c_str());
    return 1;
  }
  const std::filesystem::path folder = argv[2];
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  unsigned readSizes = 0;
  for (const testing_support::MarkupExample& example : file.examples) {
    // The selector's high four bits: 1 empty names, 2 long names, 4 [SKIP], 8 [PRE];
    // its low four: the read sizes (three bits) and the rules.
    const unsigned tables = example.tables == "skip-pre" ? 0xF : 0x3;
    const char selector = static_cast<char>(tables << 4 | readSizes++ % 16);
    std::ofstream out(folder / ("example-" + std::to_string(example.line)), std::ios::binary);
    out << selector << example.source;
    if (!out.flush()) {
      std::fprintf(stderr, "markup_seeds: cannot write into %s\n", argv[2]);
      return 1;
    }
  }
  return 0;
}
