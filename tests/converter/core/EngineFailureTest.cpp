// Failures: the first one's message, the destination removed or left alone,
// devices and read-only sources.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <vector>

#include "converter/core/engine.h"
#include "platform/Program.h"
#include "tests/converter/core/EngineFixture.h"

namespace {

using namespace engine_test;

using EngineFailureTest = EngineTest;

struct FailureRow {
  const char* name;
  Faults faults;
  std::string source;
  std::string error;
};

TEST_F(EngineFailureTest, FailuresGiveTheFirstMessageAndDeleteTheDestination) {
  const std::string big(50000, 'x');
  const FailureRow rows[] = {
      {"first read", With([](Faults& f) { f.failReadNumber = 1; }), "abc", "Can't read source file!"},
      {"later read", With([](Faults& f) { f.failReadNumber = 3; f.shortReads = {4}; }), "abcdefghij",
       "Can't read source file!"},
      {"read inside a comment", With([](Faults& f) { f.failReadNumber = 2; f.shortReads = {6}; }),
       "<!-- abcdef -->", "Can't read source file!"},
      {"a piece", With([](Faults& f) { f.failWriteNumber = 2; }), big, "Can't write destination file!"},
      {"a short piece", With([](Faults& f) { f.shortWriteNumber = 1; }), big, "Can't write destination file!"},
      {"the last piece", With([](Faults& f) { f.failWriteNumber = 1; }), "abc", "Can't write destination file!"},
      {"the CR LF", With([](Faults& f) { f.failWriteNumber = 2; }), "abc", "Can't write destination file!"},
      {"a short CR LF", With([](Faults& f) { f.shortWriteNumber = 2; }), "abc", "Can't write destination file!"},
      {"source close", With([](Faults& f) { f.failInputClose = true; }), "abc", "Can't close source file!"},
      {"destination close", With([](Faults& f) { f.failOutputClose = true; }), "abc",
       "Can't close destination file!"},
      {"source close beats destination close",
       With([](Faults& f) { f.failInputClose = true; f.failOutputClose = true; }), "abc",
       "Can't close source file!"},
      {"read beats both closes",
       With([](Faults& f) { f.failReadNumber = 1; f.failInputClose = true; f.failOutputClose = true; }),
       "abc", "Can't read source file!"},
      {"write beats source close",
       With([](Faults& f) { f.failWriteNumber = 1; f.failInputClose = true; }), "abc",
       "Can't write destination file!"},
  };
  for (const FailureRow& row : rows) {
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    EXPECT_EQ(Convert(row.source, cmMarkup, fs), "error: " + row.error) << row.name;
    EXPECT_FALSE(fs.Exists(dir_ / "out.txt")) << row.name << ": destination left behind";
    EXPECT_EQ(fs.inputCloses, 1) << row.name;
    EXPECT_EQ(fs.outputCloses, 1) << row.name;
  }
}

TEST_F(EngineFailureTest, FailuresBeforeTheCreateLeaveAnExistingDestinationAlone) {
  const std::string dest = dir_ / "out.txt";
  WriteFile(dir_ / "in.htm", "<b>");
  struct Row {
    const char* name;
    std::string source;
    Faults faults;
    std::string error;
  };
  const Row rows[] = {
      {"empty source name", "", {}, "Not specified source file!"},
      {"missing source", dir_ / "missing.htm", {}, "Can't open source file!"},
      {"source is a folder", dir_.path().string(), {}, "Can't open source file!"},
      {"open fails", dir_ / "in.htm", With([](Faults& f) { f.failOpen = true; }), "Can't open source file!"},
      {"create fails", dir_ / "in.htm", With([](Faults& f) { f.failCreate = true; }),
       "Can't create destination file!"},
  };
  for (const Row& row : rows) {
    WriteFile(dest, "keep me");
    FaultFileSystem fs(platform::RealFileSystem());
    fs.faults = row.faults;
    try {
      ConvertFile(row.source, dest, cmMarkup, tables_, fs);
      ADD_FAILURE() << row.name;
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), row.error.c_str()) << row.name;
    }
    EXPECT_EQ(ReadFile(dest), "keep me") << row.name;
  }
  // A destination that cannot be created (its folder does not exist).
  try {
    ConvertFile(dir_ / "in.htm", dir_ / "no/such/folder.txt", cmMarkup, tables_, platform::RealFileSystem());
    ADD_FAILURE();
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't create destination file!");
  }
}

TEST_F(EngineFailureTest, ReplacesAnExistingDestination) {
  WriteFile(dir_ / "out.txt", std::string(100000, 'o'));
  EXPECT_EQ(Convert("<br>"), "\r\n\r\n");
  EXPECT_EQ(Convert("<zz>"), "");  // emptied, even with nothing to write
}

#ifndef _WIN32
// On failure only the regular file that this call created goes; never a
// device that stood at the destination's name. The device is a "full" device
// node made in the test's own folder (never the machine's /dev/full).
TEST_F(EngineFailureTest, FailureNeverDeletesADevice) {
  const std::string full = dir_ / "full";
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make a device node here (needs CAP_MKNOD)";
  WriteFile(dir_ / "in.htm", "text");
  try {
    ConvertFile(dir_ / "in.htm", full, cmMarkup, tables_, platform::RealFileSystem());
    ADD_FAILURE() << "writing to a full device succeeded";
  } catch (const ENotValid& e) {
    EXPECT_STREQ(e.what(), "Can't write destination file!");
  }
  struct stat st;
  ASSERT_EQ(stat(full.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// The source is opened for reading only. A running program's file cannot be
// opened for writing by anyone, root included, so this test's own program
// file is a source that only a read-only open can convert.
TEST_F(EngineFailureTest, ReadOnlySourceConverts) {
  const std::string self = platform::ProgramPath();
  const int fd = open(self.c_str(), O_WRONLY);
  if (fd >= 0) close(fd);
  if (fd >= 0 || errno != ETXTBSY) GTEST_SKIP() << "a running program file is writable here";
  const std::string bytes = ReadFile(self);
  ASSERT_FALSE(bytes.empty());
  std::string expected = bytes;
  for (char& c : expected) {
    if (c == '\t') c = ' ';
    if (c == '\n' || c == '\x1a') c = '\r';
  }
  EXPECT_EQ(ConvertFile(self, dir_ / "out.txt", cmPlain, tables_, platform::RealFileSystem()), dir_ / "out.txt");
  EXPECT_TRUE(ReadFile(dir_ / "out.txt") == expected + "\r\n") << "the copy differs";
}
#endif  // device nodes and busy program files are POSIX matters

}  // namespace
