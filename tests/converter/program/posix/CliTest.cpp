// The Orvello executable run as a user runs it: a copy of the program in a
// folder of its own with its own Orvello.INI and no window module, started
// without a display, so every box goes to standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/program/program.h"
#include "tests/support/OrvelloCli.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

using namespace orvello_cli;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Starts the built program as a child process and compares its exit code, its two output streams
// and the files it leaves with what a user should see. RunProgram does the forking and capturing
// and hands back a Result. EntryCli puts a copy of the executable into the test's own bin folder,
// and its Run starts that copy with the work folder as current directory. The parameterized
// fixtures derive from it and run one test body over a table of cases. Tests change the folders
// first and run the program afterwards, since each run reads the configuration afresh.
struct Result {
  // Stays -1 when no pipe could be made; no real exit status has that value, so the expectations
  // fail.
  int code = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `cwd` under env -u DISPLAY -u WAYLAND_DISPLAY
// plus `env` (more "-u NAME" or "NAME=VALUE" words), feeding `input` to its
// standard input through a pipe.
Result RunProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const std::vector<std::string>& env = {},
                  const std::string& input = "") {
  // Output goes to files rather than pipes, so the child cannot block on a full output pipe while
  // the parent is still writing its input.
  TempDir capture;
  const std::string outPath = capture / "out";
  const std::string errPath = capture / "err";
  std::vector<std::string> words = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
  // These words follow the two removals, so "DISPLAY=:999" sets the variable again. Within env,
  // each "-u NAME" must stand before the first "NAME=VALUE", because env stops reading options
  // there.
  words.insert(words.end(), env.begin(), env.end());
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  // The pointers lead into the strings of words, which must not change from here until execv. The
  // list ends with a null pointer, as execv requires.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int in[2];
  if (::pipe(in) != 0) return {};
  pid_t pid = ::fork();
  // The child closes its own copy of the write end; with it open, standard input would never reach
  // its end. It leaves through _exit, so the test program's buffers and exit handlers do not run
  // twice.
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::close(in[0]);
    ::close(in[1]);
    int o = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execv("/usr/bin/env", argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  std::size_t done = 0;
  // One write may take only part of the bytes, so the loop goes on from done. With empty input it
  // does not run at all, and the program finds its standard input at its end.
  while (done < input.size()) {
    ssize_t n = ::write(in[1], input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(in[1]);
  // The write end has to be closed before this wait: a program reading to the end of its input
  // would otherwise never finish.
  int status = 0;
  ::waitpid(pid, &status, 0);
  Result r;
  // A death by signal is reported as a shell does it: signal 11 gives 139, which cannot be
  // mistaken for the 0 or 1 the tests expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = ReadFile(outPath);
  r.err = ReadFile(errPath);
  return r;
}

// Runs the line through the shell and returns its standard output. If the shell cannot be started
// the text is empty, so a caller looking for the absence of a word should first check for one that
// must be there.
std::string Command(const std::string& command) {
  std::string text;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ::pclose(p);
  }
  return text;
}

// Binding creates a socket file that stays after the close. Such a file exists but cannot be
// opened with open, even by root, which permission bits could not achieve.
void MakeSocket(const std::string& path) {
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Strictly less, so that one zero byte of the cleared address remains to end the path.
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  std::copy(path.begin(), path.end(), addr.sun_path);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(s);
}

class EntryCli : public ::testing::Test, protected Folders {
 protected:
  void SetUp() override { InstallProgram("Orvello"); }

  // copy_file throws if the name is taken, so a test installs each name once; SetUp has already
  // used "Orvello".
  void InstallProgram(const std::string& name) {
    fs::copy_file(ORVELLO_EXE, bin + "/" + name);
    fs::permissions(bin + "/" + name, fs::perms::owner_all);
  }

  Result Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
             const std::string& input = "") {
    return RunProgram(bin + "/Orvello", args, work.path().string(), env, input);
  }
};

// --- Roads by argument count ---------------------------------------------

class EntryHelpRoad : public EntryCli,
                     public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(EntryHelpRoad, ShowsTheHelpWithoutReadingTheConfiguration) {
  // The configuration is removed in the second turn and not put back, so the turn that has it must
  // come first.
  for (bool withConfiguration : {true, false}) {
    if (!withConfiguration) fs::remove(bin + "/Orvello.INI");
    Result r = Run(GetParam());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, orvello::HelpText() + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// Leaving out the empty arguments, these are one, three, one and four names; two names would start
// a conversion.
INSTANTIATE_TEST_SUITE_P(Counts, EntryHelpRoad,
                         ::testing::Values(std::vector<std::string>{"src.html"},
                                           std::vector<std::string>{"src.html", "a.txt", "b.txt"},
                                           std::vector<std::string>{"", "src.html", ""},
                                           std::vector<std::string>{"a", "", "b", "c", "d"}));

TEST_F(EntryCli, NoArgumentWithoutADisplayIsAClearError) {
  // Empty arguments count as none. A blank one such as " " does count, as the BlankSource case
  // shows.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {""}, {"", ""}}) {
    // An inherited QT_QPA_PLATFORM=offscreen would lead to the module error of the next test
    // instead.
    Result r = Run(args, {"-u", "QT_QPA_PLATFORM"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no display for the window"), std::string::npos) << r.err;
  }
}

TEST_F(EntryCli, NoArgumentWithoutTheModuleIsAClearError) {
  // For the window itself, offscreen gets past the display check, so the run reaches the loading
  // of the module, which is looked for beside the program.
  Result r = Run({}, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot load the window module " + bin + "/libOrvelloWindows.so"),
            std::string::npos)
      << r.err;
}

// --- Conversions that succeed ---------------------------------------------

TEST_F(EntryCli, SuccessPrintsNothing) {
  Result r = Run({"src.html", "out.txt"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

TEST_F(EntryCli, NamesAreTrimmedBeforeUse) {
  // Control bytes are trimmed like spaces, at both ends: 0x01 in front and 0x1F behind.
  Result r = Run({" \tsrc.html\n", "\x01out.txt\x1f "});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
  // The count shows that no second file was made under the untrimmed name.
  EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 4)
      << "only src.html, folder, sub and out.txt";
}

TEST_F(EntryCli, APipeOnStandardInputConverts) {
  Result r = Run({"/dev/stdin", "out.txt"}, {}, "a &amp; b<br>c");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  // The last line gets its CR LF although the input ends without one.
  EXPECT_EQ(ReadFile(work / "out.txt"), "a & b\r\nc\r\n");
}

TEST_F(EntryCli, AProgramFileWithADotReadsItsOwnConfiguration) {
  InstallProgram("Orv.ello");
  // Only the last extension is replaced: Orv.ello reads Orv.INI. Code 43 is "+", so the "+" in the
  // output proves that this file was read and not Orvello.INI.
  WriteFile(bin + "/Orv.INI", "[SYMBOLS]\r\nAMP = 43\r\n");
  Result r = RunProgram(bin + "/Orv.ello", {"src.html", "out.txt"}, work.path().string());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(ReadFile(work / "out.txt"), "keep me + you\r\n");
}

TEST_F(EntryCli, ALinkToTheProgramFindsTheConfigurationBesideTheRealFile) {
  fs::create_directories(root / "path");
  // The link's folder holds no configuration, so a program that looked beside the link would end
  // with code 1.
  fs::create_symlink(bin + "/Orvello", root / "path/orvello");
  Result r = RunProgram(root / "path/orvello", {"src.html", "out.txt"}, work.path().string());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

// --- Messages of the request and of the engine ----------------------------

struct MessageCase {
  // Becomes part of the test's name, so it must be letters and digits and differ within its table.
  const char* name;
  std::vector<std::string> args;  // "@" stands for the working folder's full path
  const char* message;
  const char* absent;  // a file the run must not leave behind, or nullptr
};

// Google Test finds this by argument-dependent lookup, so it must stay in the namespace of
// MessageCase.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class EntryMessage : public EntryCli, public ::testing::WithParamInterface<MessageCase> {
 protected:
  void SetUp() override {
    EntryCli::SetUp();
    // The target is relative and so is resolved from the link's folder, not from the test's
    // current directory.
    fs::create_symlink("src.html", work / "link.html");
    fs::create_hard_link(work / "src.html", work / "hard.html");
    MakeSocket(work / "sock.html");
    // A "full" device of our own (never the machine's /dev/full): writing to
    // it fails, and the failure must leave it in place.
    fullDevice = mknod((work / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  }
  // Making a device needs a privilege; where that fails, this stays false and the case that writes
  // to "full" is skipped.
  bool fullDevice = false;
};

TEST_P(EntryMessage, IsShownExactlyAndTheProgramEndsWithZero) {
  std::vector<std::string> args = GetParam().args;
  const bool toFullDevice = args.back() == "full";
  if (toFullDevice && !fullDevice) GTEST_SKIP() << "cannot make a device node here (needs CAP_MKNOD)";
  // For example, "@/src.html" becomes the work folder's path followed by "/src.html".
  for (auto& a : args)
    if (!a.empty() && a[0] == '@') a = work.path().string() + a.substr(1);
  Result r = Run(args);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, StandardErrorLine(GetParam().message));
  EXPECT_EQ(r.out, "");
  // This matters most for the same-file cases, where opening the destination for writing would
  // empty the source.
  EXPECT_EQ(ReadFile(work / "src.html"), kSource) << "the source was touched";
  if (GetParam().absent) {
    EXPECT_FALSE(fs::exists(work / GetParam().absent));
  }
  if (toFullDevice) {
    EXPECT_TRUE(fs::is_character_file(work / "full")) << "the device was deleted";
  }
}

// Some cases fix the order of the checks. BothBlank reports the source first, and
// SameTextMissingFile reports equal names although the file does not exist. HardLink has two
// different real paths for one file, so comparing resolved paths would not be enough.
INSTANTIATE_TEST_SUITE_P(
    Request, EntryMessage,
    ::testing::Values(
        MessageCase{"BlankSource", {" ", "out.txt"}, kSourceNotSpecified, "out.txt"},
        MessageCase{"BothBlank", {" \t", "\x01"}, kSourceNotSpecified, nullptr},
        MessageCase{"BlankDestination", {"src.html", " \t"}, kDestinationNotSpecified, nullptr},
        MessageCase{"SameTextMissingFile", {"none.html", " none.html"}, kSameFiles, "none.html"},
        MessageCase{"SameText", {"src.html", "src.html"}, kSameFiles, nullptr},
        MessageCase{"FullPath", {"src.html", "@/src.html"}, kSameFiles, nullptr},
        MessageCase{"Dot", {"./src.html", "src.html"}, kSameFiles, nullptr},
        MessageCase{"DotDot", {"src.html", "sub/../src.html"}, kSameFiles, nullptr},
        MessageCase{"SymbolicLink", {"link.html", "src.html"}, kSameFiles, nullptr},
        MessageCase{"HardLink", {"src.html", "hard.html"}, kSameFiles, nullptr},
        MessageCase{"MissingSource", {"none.html", "out.txt"}, kSourceMissing, "out.txt"},
        MessageCase{"FolderSource", {"folder", "out.txt"}, kSourceMissing, "out.txt"},
        MessageCase{"FolderSourceFullPath", {"@/folder/", "out.txt"}, kSourceMissing, "out.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// The socket fails at opening. /proc/self/mem opens, but reading it from offset 0 fails because
// nothing is mapped there.
INSTANTIATE_TEST_SUITE_P(
    Engine, EntryMessage,
    ::testing::Values(
        MessageCase{"NoDestinationFolder", {"src.html", "nowhere/out.txt"}, kCannotCreateDestination, nullptr},
        MessageCase{"SourceCannotOpen", {"sock.html", "out.txt"}, kCannotOpenSource, "out.txt"},
        MessageCase{"SourceCannotRead", {"/proc/self/mem", "out.txt"}, kCannotReadSource, "out.txt"},
        MessageCase{"DestinationFull", {"src.html", "full"}, kCannotWriteDestination, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Configuration errors: the last-resort report -------------------------

struct ConfigurationCase {
  const char* name;
  const char* kind;  // "missing", "folder", "socket", "unreadable" or "content"
  // Used only when kind is "content". The kind "missing" has no branch of its own in the test, as
  // removing the file is all it needs.
  const char* content;
  const char* message;
};

void PrintTo(const ConfigurationCase& c, std::ostream* os) { *os << c.name; }

class EntryConfigurationError : public EntryCli,
                               public ::testing::WithParamInterface<ConfigurationCase> {};

TEST_P(EntryConfigurationError, EndsWithTheApplicationErrorReportAndExitCodeOne) {
  const std::string ini = bin + "/Orvello.INI";
  // The name must be free first: creating a folder, a socket or a link fails where a file already
  // stands.
  fs::remove(ini);
  const std::string kind = GetParam().kind;
  if (kind == "folder") fs::create_directory(ini);
  if (kind == "socket") MakeSocket(ini);
  if (kind == "unreadable") fs::create_symlink("/proc/self/mem", ini);
  if (kind == "content") WriteFile(ini, GetParam().content);

  Result r = Run({"src.html", "out.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  const std::string head = ReportHead("Orvello");
  const std::string tail = ReportTail(GetParam().message);
  // Strictly greater, so at least one character lies between head and tail, and the length
  // computed for the middle part cannot wrap around.
  ASSERT_GT(r.err.size(), head.size() + tail.size()) << r.err;
  EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  // The middle part differs between builds, so it is only checked to be all digits.
  const std::string line = r.err.substr(head.size(), r.err.size() - head.size() - tail.size());
  EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}

// A folder in the file's place is reported like a missing file. In LineFeedLines the reader does
// not end a line at LF alone, so "[TAGS]" is followed by more text on its line and is no header.
INSTANTIATE_TEST_SUITE_P(
    Files, EntryConfigurationError,
    ::testing::Values(
        ConfigurationCase{"Missing", "missing", "", kIniMissing},
        ConfigurationCase{"Folder", "folder", "", kIniMissing},
        ConfigurationCase{"CannotOpen", "socket", "", kCannotOpenIni},
        ConfigurationCase{"CannotRead", "unreadable", "", kCannotReadIni},
        ConfigurationCase{"EntryBeforeHeader", "content", "; x\r\nBR = 13\r\n[TAGS]\r\n", kInvalidIni},
        ConfigurationCase{"LineFeedLines", "content", "[TAGS]\nBR = 13, 10\n", kInvalidIni}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryCli, TheReportNamesTheProgramFile) {
  // This copy looks for Orv.INI, which does not exist here, and so ends in the error report.
  InstallProgram("Orv.ello");
  Result r = RunProgram(bin + "/Orv.ello", {"src.html", "out.txt"}, work.path().string());
  EXPECT_EQ(r.code, 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(r.err.rfind("Exception ENotValid in module Orv.ello at ", 0), 0u) << r.err;
}

// --- Displays and the window module ----------------------------------------

TEST_F(EntryCli, TheOffscreenPlatformCountsAsNoDisplay) {
  // Offscreen outweighs the DISPLAY value for a box: the message goes to standard error and the
  // module is not needed.
  Result r = Run({"none.html", "out.txt"}, {"DISPLAY=:999", "QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, StandardErrorLine(kSourceMissing));
}

TEST_F(EntryCli, ABoxOnADisplayWithoutTheModuleIsAClearError) {
  // With a display named, the box needs the module. When that cannot be loaded, the exit code
  // becomes 1 instead of 0, and standard error must still carry the message meant for the box.
  Result r = Run({"none.html", "out.txt"}, {"-u", "QT_QPA_PLATFORM", "DISPLAY=:999"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot load the window module"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(kSourceMissing), std::string::npos) << r.err;
}

TEST_F(EntryCli, TheExecutableLoadsNoQtAndExportsNoCore) {
  // The check for libc.so makes sure ldd really listed something before the absence of Qt is taken
  // as a result.
  const std::string libraries = Command("ldd '" + bin + "/Orvello'");
  ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("Qt"), std::string::npos) << libraries;
  const std::string exported = Command("nm -D --defined-only '" + bin + "/Orvello'");
  // The names are searched as parts of the text, so mangled forms such as _Z9UpperCharc are found
  // too.
  for (const char* name : {"LoadINIFile", "ConvertFile", "UpperChar"})
    EXPECT_EQ(exported.find(name), std::string::npos) << name << " in\n" << exported;
}

}  // namespace
