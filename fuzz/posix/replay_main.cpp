// Runs a fuzz target without libFuzzer, so its corpus also runs as an
// ordinary test:
//   replay FILE-OR-FOLDER...      every file given, and every file in a folder
//   replay --random N SEED FOLDER ...plus N inputs made by mutating those files
// A folder's files run in the order of their names, so a run is the same on
// every machine. When an input fails (a check aborts, the program crashes or
// a sanitizer stops it), the replay names it on standard error: the file, or
// the mutation's number, which the same arguments make again.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

#if defined(__SANITIZE_ADDRESS__)
// Called by the sanitizers' runtime just before it ends a run after a report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What runs now, ready to be written from a signal handler.
char g_running[1024] = "";

void NameTheFailingInput() {
  static const char kPrefix[] = "replay: the failing input is ";
  (void)!::write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
  (void)!::write(STDERR_FILENO, g_running, std::strlen(g_running));
  (void)!::write(STDERR_FILENO, "\n", 1);
}

extern "C" void OnFatalSignal(int sig) {
  NameTheFailingInput();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void Run(const std::string& name, const std::string& input) {
  std::snprintf(g_running, sizeof g_running, "%s", name.c_str());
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
  // A failed check aborts; the sanitizers end a run through their callback.
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnFatalSignal);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(NameTheFailingInput);
#endif
  long random = 0;
  unsigned seed = 1;
  std::vector<std::string> names;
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
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        names.push_back(file.string());
        inputs.push_back(ReadAll(file));
      }
    } else {
      names.push_back(path.string());
      inputs.push_back(ReadAll(path));
    }
  }
  for (std::size_t i = 0; i < inputs.size(); ++i) Run(names[i], inputs[i]);
  std::mt19937 rng(seed);
  if (!inputs.empty())
    for (long i = 0; i < random; ++i)
      Run("mutation " + std::to_string(i + 1) + " of " + std::to_string(random) + " (--random " +
              std::to_string(random) + " " + std::to_string(seed) + ")",
          Mutate(inputs, rng));
  std::printf("%zu inputs and %ld mutations ran\n", inputs.size(), random);
  return 0;
}
