// Whole-file throughput of the conversion engine, next to `cat` copying the
// same file in the same run, how much of it the reading thread converted, and
// the scan alone: from memory, on one thread, its text thrown away.
//
//   engine_bench SOURCE CONFIG [RUNS]
//
// SOURCE is converted in markup mode with the tables of CONFIG (an
// Orvello.INI); the best of RUNS runs (default 5) is printed for each.
// Prints figures only; asserts nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "converter/core/ConvertEngine.h"
#include "converter/core/engine.h"

namespace {

// The best time of `runs` runs of `work`, each writing a fresh `dest`.
double Seconds(const std::function<void()>& work, const std::string& dest, int runs) {
  double best = 1e100;
  for (int i = 0; i < runs; ++i) {
    std::filesystem::remove(dest);
    auto t0 = std::chrono::steady_clock::now();
    work();
    auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The source from memory and the text thrown away: the scan alone, with no
// system call between the blocks (each read is a copy out of memory, as the
// system's is out of the page cache).
class MemoryFileSystem final : public platform::FileSystem {
 public:
  explicit MemoryFileSystem(const std::string& bytes) : bytes_(bytes) {}
  std::unique_ptr<platform::InputFile> OpenRead(const std::string&) override {
    return std::make_unique<Input>(bytes_);
  }
  std::unique_ptr<platform::OutputFile> Create(const std::string&) override { return std::make_unique<Output>(); }
  bool Exists(const std::string&) override { return true; }
  bool SameFile(const std::string&, const std::string&) override { return false; }
  bool DeleteCreated(const std::string&, const platform::FileId&) override { return true; }

 private:
  class Input final : public platform::InputFile {
   public:
    explicit Input(const std::string& bytes) : bytes_(bytes) {}
    bool Read(char* buf, std::size_t size, std::size_t& count) override {
      count = std::min(size, bytes_.size() - at_);
      std::memcpy(buf, bytes_.data() + at_, count);
      at_ += count;
      return true;
    }
    bool Close() override { return true; }

   private:
    const std::string& bytes_;
    std::size_t at_ = 0;
  };
  class Output final : public platform::OutputFile {
   public:
    bool Write(const char*, std::size_t size, std::size_t& count) override {
      count = size;
      return true;
    }
    bool Close() override { return true; }
    platform::FileId Id() const override { return {}; }
  };
  const std::string& bytes_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE CONFIG [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string source = argv[1];
  const std::string config = argv[2];
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  const std::string dest =
      (std::filesystem::temp_directory_path() / ("engine_bench_out_" + std::to_string(getpid()))).string();

  // The configuration's load: the first one, into memory the process has
  // not touched yet (as at every start), and the best of the later ones;
  // as a page without entities needs it (their lines set aside unread), and
  // with the entities' lines read, as at the first '&'.
  auto loadInto = [&config](Tables& into, bool entities) {
    auto t0 = std::chrono::steady_clock::now();
    LoadINIFile(config, into, platform::RealFileSystem());
    if (entities) (void)into.Symbols.Count();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  Tables tables;
  const double firstLoad = loadInto(tables, false);
  Tables withEntities;
  const double firstFull = loadInto(withEntities, true);
  double loadBest = 1e100, fullBest = 1e100;
  for (int i = 0; i < 20 * runs; ++i) {
    Tables again, full;
    loadBest = std::min(loadBest, loadInto(again, false));
    fullBest = std::min(fullBest, loadInto(full, true));
  }
  const double mb = static_cast<double>(std::filesystem::file_size(source)) / 1e6;

  const std::string catCommand = "cat " + Quoted(source) + " > " + Quoted(dest);
  double cat = Seconds([&] {
    if (std::system(catCommand.c_str()) != 0) std::abort();
  }, dest, runs);
  double convert = Seconds([&] { ConvertFile(source, dest, cmMarkup, tables, platform::RealFileSystem()); }, dest, runs);
  const double outMb = static_cast<double>(std::filesystem::file_size(dest)) / 1e6;
  // The same reads and writes with next to no work between them: what the
  // block sizes alone cost, the floor of any scan.
  double plain = Seconds([&] { ConvertFile(source, dest, cmPlain, tables, platform::RealFileSystem()); }, dest, runs);
  // One more conversion, driven as ConvertFile drives the engine, for the
  // share that the reading thread converted ahead.
  std::size_t ahead = 0;
  {
    platform::FileSystem& fs = platform::RealFileSystem();
    std::shared_ptr<platform::InputFile> src = fs.OpenRead(source);
    auto dst = fs.Create(dest);
    if (!src || !dst) std::abort();
    TConvertEngine engine(tables, src, *dst);
    engine.ReadFirstBlock();
    engine.ConvertMarkup();
    engine.Finish();
    ahead = engine.ConvertedAhead();
  }
  std::filesystem::remove(dest);
  std::ifstream in(source, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MemoryFileSystem memory(bytes);
  double scan = Seconds([&] { ConvertFile(source, dest, cmMarkup, tables, memory); }, dest, runs);

  std::printf("source: %s (%.1f MB), tables: %zu tags, %zu symbols, best of %d runs\n",
              source.c_str(), mb, tables.Tags.Count(), tables.Symbols.Count(), runs);
  std::printf("config load    %8.1f us first, %.1f us best of %d later (entity lines set aside)\n", firstLoad * 1e6,
              loadBest * 1e6, 20 * runs);
  std::printf("  and entities %8.1f us first, %.1f us best of %d later (their lines read)\n", firstFull * 1e6,
              fullBest * 1e6, 20 * runs);
  std::printf("cat            %8.1f MB/s  (%.3f s)\n", mb / cat, cat);
  std::printf("ConvertFile    %8.1f MB/s  (%.3f s, %.1f MB out)\n", mb / convert, convert, outMb);
  std::printf("plain copy     %8.1f MB/s  (%.3f s; the same block reads and piece writes)\n", mb / plain, plain);
  std::printf("ratio          %8.1f %% of cat\n", 100.0 * cat / convert);
  std::printf("converted ahead%8.1f %% of the source, on the reading thread (one more run)\n",
              100.0 * static_cast<double>(ahead) / (mb * 1e6));
  std::printf("scan alone     %8.1f MB/s  (%.3f s; from memory, one thread, the text thrown away)\n", mb / scan,
              scan);
  return 0;
}
