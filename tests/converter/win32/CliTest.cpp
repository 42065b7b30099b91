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
    return RunProgram(exe, "\"" + exe + "\" " + arguments, work.path().string());
  }

  const std::string exe = bin + "\\Orvello.exe";
};

// --- Roads by argument count -------------------------------------------------

class WinCliHelpRoad : public WinCli, public ::testing::WithParamInterface<const char*> {};

TEST_P(WinCliHelpRoad, ShowsTheHelpWithoutReadingTheConfiguration) {
  for (bool withConfiguration : {true, false}) {
    if (!withConfiguration) fs::remove(bin + "\\Orvello.INI");
    Result r = Run(GetParam());
    EXPECT_EQ(r.code, 0u) << GetParam();
    // Binary standard error: the help's CR bytes stand alone, no CR before the LF.
    EXPECT_EQ(r.err, orvello::HelpText() + "\n") << GetParam();
    EXPECT_EQ(r.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, WinCliHelpRoad,
                         ::testing::Values("src.html", "src.html a.txt b.txt", "\"\" src.html \"\"",
                                           "a \"\" b c d", "\"src.html out.txt\""));

TEST_F(WinCli, NoArgumentWithoutADesktopIsAClearError) {
  for (const char* args : {"", "\"\"", "\"\" \"\"", "\t \"\"\"\" "}) {
    Result r = Run(args);
    EXPECT_EQ(r.code, 1u) << args;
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
  Result r = Run("\"my page.html\" my\" \"text.txt");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "my text.txt"), kConverted);
}

TEST_F(WinCli, EmptyQuotesAreNoArgumentAndBlanksAreTrimmed) {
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
    EXPECT_EQ(ReadFile(full), kSource) << args;
  }
}

// --- Files another program holds open --------------------------------------------

// Opens `path` for writing the way an editor keeps a file open: sharing
// reading and writing with others.
HANDLE HoldForWriting(const std::string& path) {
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
  Result r = RunProgram(other, "Conv src.html out.txt", work.path().string());
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(work / "out.txt"), "keep *me  you\r\n");  // no AMP there
  // Its help box is captioned from its name; on standard error only the text.
  r = RunProgram(other, "Conv one", work.path().string());
  EXPECT_EQ(r.err, orvello::HelpText() + "\n");
}

}  // namespace
