// Runs a fuzz target without libFuzzer, so its corpus also runs as an
// ordinary test:
//   replay FILE-OR-FOLDER...      every file given, and every file in a folder
//   replay --random N SEED FOLDER ...plus N inputs made by mutating those files
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Small edits that keep most of the structure of a seed: insert, delete,
// replace with a byte that matters to the scanners, or splice two seeds.
std::string Mutate(const std::vector<std::string>& seeds, std::mt19937& rng) {
  static const char kInteresting[] = "<>&;-! =,[]\r\n\t\x1a" "0123456789abBR\xE0\xB8\x80\xFF";
  std::string s = seeds[rng() % seeds.size()];
  int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 4) {
      case 0: s.insert(at, 1, kInteresting[rng() % (sizeof kInteresting - 1)]); break;
      case 1: if (at < s.size()) s.erase(at, 1 + rng() % 4); break;
      case 2: if (at < s.size()) s[at] = static_cast<char>(rng()); break;
      case 3: {
        const std::string& other = seeds[rng() % seeds.size()];
        if (!other.empty()) {
          std::size_t from = rng() % other.size();
          s.insert(at, other, from, 1 + rng() % 32);
        }
        break;
      }
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  long random = 0;
  unsigned seed = 1;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--random" && i + 2 < argc) {
      random = std::atol(argv[++i]);
      seed = static_cast<unsigned>(std::atol(argv[++i]));
      continue;
    }
    std::filesystem::path path(arg);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) inputs.push_back(ReadAll(entry.path()));
    } else {
      inputs.push_back(ReadAll(path));
    }
  }
  for (const std::string& input : inputs) Run(input);
  std::mt19937 rng(seed);
  if (!inputs.empty())
    for (long i = 0; i < random; ++i) Run(Mutate(inputs, rng));
  std::printf("%zu inputs and %ld mutations ran\n", inputs.size(), random);
  return 0;
}
