// Orvello.exe run as a user runs it: a copy of the program in a folder of its
// own with its own Orvello.INI, started with CreateProcessA on an exact
// command line, standard error captured. Runs without a desktop, so every box
// falls back to standard error.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "converter/program/program.h"
#include "tests/support/OrvelloCli.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/RunProgram.h"
#include "tests/support/win32/WideNames.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using win32_test::Result;
using win32_test::RunProgram;
using namespace orvello_cli;

const std::string kSame = StandardErrorLine(kSameFiles);

class WinCli : public ::testing::Test, protected Folders {
 protected:
  void SetUp() override { ASSERT_TRUE(::CopyFileA(ORVELLO_EXE, exe.c_str(), FALSE)) << ORVELLO_EXE; }

  // Runs the copy with `arguments` written after its quoted name, exactly.
  Result Run(const std::string& arguments) {
    // The name is quoted because the temporary folder's path may hold blanks. The arguments are
    // not quoted or escaped here: each test writes its own quotes, which are part of what it
    // checks.
    return RunProgram(exe, "\"" + exe + "\" " + arguments, work.path().string());
  }

  const std::string exe = bin + "\\Orvello.exe";
};

// --- Roads by argument count -------------------------------------------------

class WinCliHelpRoad : public WinCli, public ::testing::WithParamInterface<const char*> {};

TEST_P(WinCliHelpRoad, ShowsTheHelpWithoutReadingTheConfiguration) {
  // The order matters: the second pass deletes the configuration and nothing puts it back. The
  // same help in both passes shows that it does not depend on the file.
  for (bool withConfiguration : {true, false}) {
    if (!withConfiguration) fs::remove(bin + "\\Orvello.INI");
    Result r = Run(GetParam());
    EXPECT_EQ(r.code, 0u) << GetParam();
    // Binary standard error: the help's CR bytes stand alone, no CR before the LF.
    EXPECT_EQ(r.err, orvello::HelpText() + "\n") << GetParam();
    EXPECT_EQ(r.out, "");
  }
}

// Empty quotes are not counted, so the third line has one argument and the fourth has four. The
// last is a single argument too, as its blank stands inside quotes. Any count here other than none
// or two leads to the help.
INSTANTIATE_TEST_SUITE_P(Counts, WinCliHelpRoad,
                         ::testing::Values("src.html", "src.html a.txt b.txt", "\"\" src.html \"\"",
                                           "a \"\" b c d", "\"src.html out.txt\""));

TEST_F(WinCli, NoArgumentWithoutADesktopIsAClearError) {
  // Each of these counts as no argument, also the last one, where two pairs of empty quotes touch
  // between blanks.
  for (const char* args : {"", "\"\"", "\"\" \"\"", "\t \"\"\"\" "}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 1u) << args;
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(r.err.rfind("Orvello: ", 0), 0u) << r.err;
  }
}

// --- Conversions that succeed --------------------------------------------------

TEST_F(WinCli, SuccessPrintsNothing) {
  Result r = Run("src.html out.txt");
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

TEST_F(WinCli, QuotesHoldBlanksAndAreDropped) {
  WriteFile(work / "my page.html", kSource);
  // Quotes may open in the middle of a word: my" "text.txt is the one argument "my text.txt".
  Result r = Run("\"my page.html\" my\" \"text.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "my text.txt"), kConverted);
}

TEST_F(WinCli, EmptyQuotesAreNoArgumentAndBlanksAreTrimmed) {
  // The two empty pairs fall away and leave two arguments; the blanks and the tab inside the other
  // quotes are then trimmed, giving src.html and out.txt.
  Result r = Run("\"\" \" src.html\t\" \"\" \"out.txt \"");
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

// --- Messages ------------------------------------------------------------------

struct MessageCase {
  const char* arguments;
  const char* message;  // the box's text
};

class WinCliMessages : public WinCli, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(WinCliMessages, ShowsTheRequestsMessageAndEndsWithZero) {
  Result r = Run(GetParam().arguments);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, StandardErrorLine(GetParam().message));
  EXPECT_EQ(ReadFile(work / "src.html"), kSource);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WinCliMessages,
    ::testing::Values(MessageCase{"\" \" out.txt", kSourceNotSpecified},
                      MessageCase{"\" \" \" \"", kSourceNotSpecified},
                      MessageCase{"src.html \"\t\"", kDestinationNotSpecified},
                      MessageCase{"nosuch.html out.txt", kSourceMissing},
                      MessageCase{"folder out.txt", kSourceMissing},
                      MessageCase{"same.html same.html", kSameFiles},
                      MessageCase{"src.html \"no\\such\\folder\\out.txt\"", kCannotCreateDestination}));

// --- One file under two spellings ----------------------------------------------

TEST_F(WinCli, OneFileUnderTwoSpellingsIsRefused) {
  const std::string full = work / "src.html";
  // A hard link is a second name for the same file, which no comparison of the path texts could
  // reveal.
  ASSERT_TRUE(::CreateHardLinkA((work / "link.html").c_str(), full.c_str(), nullptr));
  const std::vector<std::string> pairs = {
      "src.html .\\src.html",
      "src.html \"" + full + "\"",
      "src.html sub\\..\\src.html",
      "src.html SRC.HTML",
      "Src.Html \"" + (work / "SUB") + "\\..\\src.HTML\"",
      "src.html link.html",
      "link.html src.html",
  };
  for (const std::string& args : pairs) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 0u) << args;
    EXPECT_EQ(r.err, kSame) << args;
    // Checked after each pair, since converting a file onto itself would replace the source.
    EXPECT_EQ(ReadFile(full), kSource) << args;
  }
}

// --- Names of any letters and length ---------------------------------------------

// Names the system's ANSI code page cannot spell (on a Western system: the
// A functions made them "??????", or by best fit "Lodz"), as UTF-8.
struct NameCase {
  const char* label;
  const char* source;
  const char* destination;
};
const NameCase kNames[] = {
    {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.html",
     "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},                   // Привет
    {"Chinese", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},  // 日本語
    {"Polish", "\xC5\x81\xC3\xB3" "d\xC5\xBA.html", "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt"},  // Łódź
};

// A folder whose full path, with a file name in it, is over 300 characters.
std::string LongFolder(const std::string& base) {
  std::string folder = base;
  while (folder.size() < 300) folder += "\\a-folder-with-a-rather-long-name-0123456789";
  return folder;
}

TEST_F(WinCli, NamesOfAnyLettersReachTheFileSystemUnchanged) {
  for (const NameCase& n : kNames) {
    SCOPED_TRACE(n.label);
    TempDir dir;
    const std::string folder = dir.path().string();
    ASSERT_TRUE(win32_test::WriteNamed(folder + "\\" + n.source, kSource));
    Result r = RunProgram(exe, "\"" + exe + "\" " + n.source + " \"" + n.destination + "\"", folder, {}, true);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(win32_test::ReadNamed(folder + "\\" + n.destination), kConverted);
    // Nothing written under another name.
    EXPECT_EQ(win32_test::FolderNames(folder), (std::set<std::string>{n.source, n.destination}));

    // The same-file check holds for them: another spelling of the source.
    r = RunProgram(exe, "\"" + exe + "\" " + n.source + " \"" + folder + "\\.\\" + n.source + "\"", folder, {},
                   true);
    EXPECT_EQ(r.err, kSame);
    EXPECT_EQ(win32_test::ReadNamed(folder + "\\" + n.source), kSource);
  }
}

TEST_F(WinCli, PathsOverThreeHundredCharactersConvert) {
  const std::string folder = LongFolder(work.path().string());
  ASSERT_TRUE(win32_test::MakeFolders(folder));
  const std::string source = folder + "\\" + kNames[0].source;
  const std::string destination = folder + "\\" + kNames[2].destination;
  ASSERT_GT(source.size(), 300u);
  ASSERT_TRUE(win32_test::WriteNamed(source, kSource));
  Result r = RunProgram(exe, "\"" + exe + "\" \"" + source + "\" \"" + destination + "\"", work.path().string(), {},
                        true);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(win32_test::ReadNamed(destination), kConverted);

  // Long ones are still one file under two spellings, and a missing one is
  // missing.
  r = RunProgram(exe, "\"" + exe + "\" \"" + source + "\" \"" + folder + "\\..\\" +
                          folder.substr(folder.rfind('\\') + 1) + "\\" + kNames[0].source + "\"",
                 work.path().string(), {}, true);
  EXPECT_EQ(r.err, kSame);
  r = RunProgram(exe, "\"" + exe + "\" \"" + folder + "\\nosuch.html\" out.txt", work.path().string(), {}, true);
  EXPECT_EQ(r.err, "Source file does not exists!\n");
}

// --- Files another program holds open --------------------------------------------

// Opens `path` for writing the way an editor keeps a file open: sharing
// reading and writing with others.
HANDLE HoldForWriting(const std::string& path) {
  // While this handle is open, another open succeeds only if it shares writing as well.
  // OPEN_EXISTING leaves the content as it is and fails with INVALID_HANDLE_VALUE when there is no
  // file. The caller closes the handle.
  return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST_F(WinCli, ASourceHeldOpenForWritingCannotBeOpened) {
  HANDLE held = HoldForWriting(work / "src.html");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  WriteFile(work / "out.txt", "keep me");
  Result r = Run("src.html out.txt");
  ::CloseHandle(held);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, StandardErrorLine(kCannotOpenSource));
  EXPECT_EQ(ReadFile(work / "out.txt"), "keep me") << "the destination is created after the source opens";
  // Once the other program has let go, it converts.
  r = Run("src.html out.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

TEST_F(WinCli, ASourceOpenedForReadingByAnotherProgramConverts) {
  // This handle only reads and shares reading, so the program's open must ask for no writing and
  // must itself share reading.
  HANDLE held = ::CreateFileA((work / "src.html").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Result r = Run("src.html out.txt");
  ::CloseHandle(held);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), kConverted);
}

TEST_F(WinCli, AConfigurationHeldOpenForWritingIsAnApplicationError) {
  HANDLE held = HoldForWriting(bin + "\\Orvello.INI");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Result r = Run("src.html out.txt");
  ::CloseHandle(held);
  EXPECT_EQ(r.code, 1u);
  EXPECT_NE(r.err.find(ReportHead("Orvello.exe")), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(ReportTail(kCannotOpenIni)), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}

TEST_F(WinCli, ADestinationHeldOpenWithoutSharingCannotBeCreated) {
  WriteFile(work / "out.txt", "keep me");
  HANDLE held = ::CreateFileA((work / "out.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Result r = Run("src.html out.txt");
  ::CloseHandle(held);
  EXPECT_EQ(r.err, StandardErrorLine(kCannotCreateDestination));
  EXPECT_EQ(ReadFile(work / "out.txt"), "keep me");
}

// --- The configuration ---------------------------------------------------------

TEST_F(WinCli, MissingConfigurationIsAnApplicationErrorAndCreatesNothing) {
  fs::remove(bin + "\\Orvello.INI");
  Result r = Run("src.html out.txt");
  EXPECT_EQ(r.code, 1u);
  const std::string head = ReportHead("Orvello.exe");
  ASSERT_EQ(r.err.rfind(head, 0), 0u) << r.err;
  EXPECT_EQ(r.err.substr(r.err.find('\n')), "\n" + std::string(kIniMissing) + ".\n");
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}

TEST_F(WinCli, ConfigurationInTheWrongFormIsAnApplicationError) {
  WriteFile(bin + "\\Orvello.INI", "BR = 13\r\n[TAGS]\r\n");
  Result r = Run("src.html out.txt");
  EXPECT_EQ(r.code, 1u);
  EXPECT_NE(r.err.find("\n" + std::string(kInvalidIni) + ".\n"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}

TEST_F(WinCli, TheConfigurationIsTheProgramsOwnNameWithINI) {
  // Another name, another configuration: Conv.x.exe reads Conv.x.INI.
  const std::string other = bin + "\\Conv.x.exe";
  ASSERT_TRUE(::CopyFileA(exe.c_str(), other.c_str(), FALSE));
  WriteFile(bin + "\\Conv.x.INI", "[TAGS]\r\nB = 42\r\n");
  // The command line calls the program just "Conv", yet Conv.x.INI is read: the name comes from
  // the program's file, not from the first word. Only the last extension is replaced.
  Result r = RunProgram(other, "Conv src.html out.txt", work.path().string());
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
  // B = 42 writes an asterisk for the opening tag and nothing for the closing one. The unknown
  // symbol is dropped, leaving the blanks on both sides of it. Orvello.INI, still in the folder,
  // would have given "keep me & you".
  EXPECT_EQ(ReadFile(work / "out.txt"), "keep *me  you\r\n");  // no AMP there
  // Its help box is captioned from its name; on standard error only the text.
  r = RunProgram(other, "Conv one", work.path().string());
  EXPECT_EQ(r.err, orvello::HelpText() + "\n");
}

}  // namespace
