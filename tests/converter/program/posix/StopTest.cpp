// The Orvello executable stopped while it writes, and two runs into one
// destination, as a user meets them: a copy of the program in a folder of its
// own, started in a temporary folder without a display, its source a named
// pipe that the test feeds as slowly as it likes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "converter/core/engine.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const char* const kConfig = "[TAGS]\r\nBR = 13, 10\r\n[SYMBOLS]\r\nAMP = 38\r\n";

// Text without markup: the conversion writes it as it is, then CR LF.
std::string Words(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "word" + std::to_string(text.size() % 997) + ' ';
  text.resize(size);
  return text;
}

// The first piece the program writes.
constexpr std::size_t kPiece = FlushLimit;
// More than one piece: the first piece goes out while the program waits for
// the rest.
const std::string kHead = Words(kPiece + 3626);
const std::string kTail = Words(3000);

// Polls `done` until it holds. False when the run `pid` has ended first (it is
// not reaped) or after a minute: a guard against hanging, not a measure.
template <typename Done>
bool WaitFor(pid_t pid, Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid)
      return false;
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::size_t SizeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// The state letter of process `pid` ('R' running, 'S' asleep...), or 0.
char StateOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

class EntryStop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin);
    fs::copy_file(ORVELLO_EXE, bin + "/Orvello");
    fs::permissions(bin + "/Orvello", fs::perms::owner_all);
    WriteFile(bin + "/Orvello.INI", kConfig);
    WriteFile(work / "src.html", "a &amp; b<br>c");
    ASSERT_EQ(::mkfifo((work / "slow.html").c_str(), 0600), 0);
  }

  void TearDown() override {
    if (feed_ >= 0) ::close(feed_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Starts the program with `args` in the work folder, standard error into
  // `errName` there; `ignored`, when not 0, is ignored from the start, as
  // nohup or a shell without job control leave it.
  pid_t Start(const std::vector<std::string>& args, const std::string& errName, int ignored = 0) {
    std::vector<std::string> words = {bin + "/Orvello"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string errPath = capture / errName;
    const std::string cwd = work.path().string();
    pid_t pid = ::fork();
    if (pid == 0) {
      if (ignored != 0) ::signal(ignored, SIG_IGN);
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(e, 2);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  // Starts a run from the named pipe into `dest`, feeds it kHead and waits
  // until the first piece is in the destination: a run caught mid-way.
  void StartSlowRun(const std::string& dest, int ignored = 0) {
    pid_ = Start({"slow.html", dest}, "slow.err", ignored);
    ASSERT_GT(pid_, 0);
    const std::string pipe = work / "slow.html";
    ASSERT_TRUE(WaitFor(pid_, [&] {
      feed_ = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      return feed_ >= 0;
    })) << "the program never opened its source";
    ASSERT_EQ(::fcntl(feed_, F_SETFL, 0), 0);
    Feed(kHead);
    ASSERT_TRUE(WaitFor(pid_, [&] { return SizeOf(work / dest) >= kPiece; }))
        << "the first piece never arrived";
    ASSERT_EQ(SizeOf(work / dest), kPiece);
  }

  void Feed(const std::string& bytes) {
    ASSERT_EQ(::write(feed_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Feeds the rest of the source, ends it and waits for the slow run.
  int FinishSlowRun() {
    Feed(kTail);
    ::close(feed_);
    feed_ = -1;
    return WaitForRun();
  }

  // Waits for the slow run; its wait status.
  int WaitForRun() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

  // Waits for the slow run, but not longer than `limit`: its wait status, or
  // -1 when it still runs (TearDown kills it).
  int WaitForRunWithin(std::chrono::seconds limit) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > giveUp) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = 0;
    return status;
  }

  // Runs the program to its end: its exit code and standard error.
  std::pair<int, std::string> Run(const std::vector<std::string>& args) {
    const pid_t pid = Start(args, "run.err");
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(capture / "run.err")};
  }

  TempDir root;
  const std::string bin = root / "bin";
  TempDir work;
  TempDir capture;
  pid_t pid_ = 0;
  int feed_ = -1;
};

// The status a shell reports for a wait status.
int ShellStatus(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

class EntryStopSignal : public EntryStop, public ::testing::WithParamInterface<int> {};

TEST_P(EntryStopSignal, RemovesThePartialDestinationAndEndsByTheSignal) {
  const int signal = GetParam();
  StartSlowRun("out.txt");

  ASSERT_EQ(::kill(pid_, signal), 0);
  const int status = WaitForRun();

  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
  EXPECT_EQ(ShellStatus(status), 128 + signal);
  EXPECT_FALSE(fs::exists(work / "out.txt"));
  EXPECT_EQ(ReadFile(capture / "slow.err"), "");
}

TEST_P(EntryStopSignal, IgnoredAtStartStaysIgnored) {
  const int signal = GetParam();
  StartSlowRun("out.txt", signal);

  ASSERT_EQ(::kill(pid_, signal), 0);
  const int status = FinishSlowRun();

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(ReadFile(work / "out.txt"), kHead + kTail + "\r\n");
  EXPECT_EQ(ReadFile(capture / "slow.err"), "");
}

// A file that another program put in the destination's place is not the
// run's own: the signal leaves it.
TEST_P(EntryStopSignal, LeavesAFileThatTookTheDestinationsPlace) {
  const int signal = GetParam();
  StartSlowRun("out.txt");
  WriteFile(work / "other.txt", "someone else's");
  fs::rename(work / "other.txt", work / "out.txt");

  ASSERT_EQ(::kill(pid_, signal), 0);
  const int status = WaitForRun();

  EXPECT_EQ(ShellStatus(status), 128 + signal);
  EXPECT_EQ(ReadFile(work / "out.txt"), "someone else's");
}

// A destination with another name (a hard link): the run empties the file
// before it deletes its own name, so the other name keeps no partial text
// (nor the old content: the run was told to replace the file).
TEST_P(EntryStopSignal, AnotherNameOfTheDestinationKeepsNoPartialText) {
  const int signal = GetParam();
  WriteFile(work / "out.txt", "old content");
  fs::create_hard_link(work / "out.txt", work / "other.txt");
  StartSlowRun("out.txt");

  ASSERT_EQ(::kill(pid_, signal), 0);
  const int status = WaitForRun();

  EXPECT_EQ(ShellStatus(status), 128 + signal);
  EXPECT_FALSE(fs::exists(work / "out.txt"));
  EXPECT_TRUE(fs::exists(work / "other.txt"));
  EXPECT_EQ(SizeOf(work / "other.txt"), 0u);
}

// A destination whose open waits: a named pipe that nobody reads. The signal
// ends the run there, and the pipe stays.
TEST_P(EntryStopSignal, StopsARunWaitingForItsDestinationToOpen) {
  const int signal = GetParam();
  ASSERT_EQ(::mkfifo((work / "out.fifo").c_str(), 0600), 0);
  pid_ = Start({"slow.html", "out.fifo"}, "slow.err");
  ASSERT_GT(pid_, 0);
  const std::string pipe = work / "slow.html";
  // The source open: the run goes on to the destination and waits there,
  // asleep.
  ASSERT_TRUE(WaitFor(pid_, [&] {
    feed_ = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return feed_ >= 0;
  })) << "the program never opened its source";
  ASSERT_TRUE(WaitFor(pid_, [&] { return StateOf(pid_) == 'S'; })) << "the run never waited";

  ASSERT_EQ(::kill(pid_, signal), 0);
  const int status = WaitForRunWithin(std::chrono::seconds(10));

  ASSERT_NE(status, -1) << "the run did not stop";
  EXPECT_EQ(ShellStatus(status), 128 + signal);
  EXPECT_TRUE(fs::is_fifo(work / "out.fifo"));
  EXPECT_EQ(ReadFile(capture / "slow.err"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, EntryStopSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A second run into a destination that a run is writing fails at once with
// the usual message and leaves the first run's file alone; it deletes
// nothing on its way out. Once the first run is done, the name is free.
TEST_F(EntryStop, ASecondRunIntoABusyDestinationFailsAndLeavesTheFirstRunsResultWhole) {
  StartSlowRun("out.txt");
  // The lock is on the file, whatever name leads to it.
  fs::create_hard_link(work / "out.txt", work / "hard.txt");

  for (const std::string& dest : {std::string("out.txt"), std::string("./out.txt"), work / "out.txt",
                                  std::string("hard.txt")}) {
    SCOPED_TRACE(dest);
    const auto [code, err] = Run({"src.html", dest});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(err, "Can't create destination file!\n");
    EXPECT_EQ(ReadFile(work / "out.txt"), kHead.substr(0, kPiece));
  }

  const int status = FinishSlowRun();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  EXPECT_EQ(ReadFile(work / "out.txt"), kHead + kTail + "\r\n");
  EXPECT_EQ(ReadFile(capture / "slow.err"), "");

  const auto [code, err] = Run({"src.html", "out.txt"});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), "a & b\r\nc\r\n");
}

}  // namespace
