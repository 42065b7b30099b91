// The real file system's destination files: a regular file is held by the run
// that created it, devices are shared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/core/engine.h"
#include "platform/FileSystem.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/TempDir.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

void Write(platform::OutputFile& file, const std::string& bytes) {
  std::size_t count = 0;
  ASSERT_TRUE(file.Write(bytes.data(), bytes.size(), count));
  ASSERT_EQ(count, bytes.size());
}

class HeldFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_symlink("out.txt", dir / "link.txt");
  }

  platform::FileSystem& fs = platform::RealFileSystem();
  TempDir dir;
  const std::string out = dir / "out.txt";
  const std::string roundabout = (dir.path() / ".." / dir.path().filename() / "out.txt").string();
};

// Every name of a held file is busy: nothing of it is emptied, and it stays
// held past its close until it is let go, so a run that failed to close can
// still delete it as its own.
TEST_F(HeldFileTest, ASecondCreateFailsUntilTheFirstIsLetGo) {
  auto first = fs.Create(out);
  ASSERT_TRUE(first);
  Write(*first, "first run");
  std::filesystem::create_hard_link(out, dir / "hard.txt");

  for (bool closed : {false, true}) {
    if (closed) {
      ASSERT_TRUE(first->Close());
    }
    for (const std::string& name : {out, dir / "link.txt", dir / "hard.txt", roundabout}) {
      SCOPED_TRACE(name + (closed ? " after the close" : ""));
      EXPECT_EQ(fs.Create(name), nullptr);
      EXPECT_EQ(ReadFile(out), "first run");
    }
  }

  first.reset();
  auto second = fs.Create(dir / "link.txt");
  ASSERT_TRUE(second);
  EXPECT_EQ(ReadFile(out), "") << "the second run empties the file it now holds";
}

TEST_F(HeldFileTest, ADeviceIsShared) {
  auto first = fs.Create("/dev/null");
  auto second = fs.Create("/dev/null");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  Write(*first, "a");
  Write(*second, "b");
  EXPECT_TRUE(first->Close());
  EXPECT_TRUE(second->Close());
}

// A conversion into a file that another run holds fails before it creates
// anything, so it deletes nothing either.
TEST_F(HeldFileTest, AConversionIntoAHeldFileFailsAndDeletesNothing) {
  WriteFile(dir / "in.htm", "text");
  auto other = fs.Create(out);
  ASSERT_TRUE(other);
  Write(*other, "the other run's result");

  for (const std::string& dest : {out, dir / "link.txt"}) {
    SCOPED_TRACE(dest);
    try {
      ConvertFile(dir / "in.htm", dest, cmMarkup, Tables(), fs);
      ADD_FAILURE() << "converted into a held file";
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), "Can't create destination file!");
    }
    EXPECT_EQ(ReadFile(out), "the other run's result");
  }

  ASSERT_TRUE(other->Close());
  other.reset();
  EXPECT_EQ(ConvertFile(dir / "in.htm", out, cmMarkup, Tables(), fs), out);
  EXPECT_EQ(ReadFile(out), "text\r\n");
}

// A destination with a second name (a hard link): a failed run empties the
// file before it deletes its own name, so that the other name keeps no
// partial text. The old content is gone too: the run was told to replace it.
TEST_F(HeldFileTest, AFailedRunLeavesNoPartialTextUnderAnotherName) {
  struct Case {
    const char* what;
    int failWrite;
    int shortWrite;
    bool failClose;
    const char* message;
  };
  const Case cases[] = {
      {"second write fails", 2, 0, false, "Can't write destination file!"},
      {"short final write", 0, 2, false, "Can't write destination file!"},
      {"close fails", 0, 0, true, "Can't close destination file!"},
  };
  // A first piece, then the rest.
  WriteFile(dir / "in.htm", std::string(static_cast<std::size_t>(FlushLimit) + 4000, 'x'));
  const Tables tables;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(out, "old content");
    std::filesystem::create_hard_link(out, dir / "hard.txt");
    testing_support::FaultFileSystem faulty(fs);
    faulty.faults.failWriteNumber = c.failWrite;
    faulty.faults.shortWriteNumber = c.shortWrite;
    faulty.faults.failOutputClose = c.failClose;
    try {
      ConvertFile(dir / "in.htm", out, cmMarkup, tables, faulty);
      ADD_FAILURE() << "the conversion succeeded";
    } catch (const ENotValid& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(ReadFile(dir / "hard.txt"), "");
    std::filesystem::remove(dir / "hard.txt");
  }
}

// The same for a file created while another is held (the stop signals watch
// one file at a time): its name is opened again to empty it.
TEST_F(HeldFileTest, DeletingASecondHeldFileEmptiesItsOtherNames) {
  auto first = fs.Create(dir / "first.txt");
  ASSERT_TRUE(first);
  auto second = fs.Create(out);
  ASSERT_TRUE(second);
  Write(*second, "partial text");
  std::filesystem::create_hard_link(out, dir / "hard.txt");

  EXPECT_TRUE(fs.DeleteCreated(out, second->Id()));
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_EQ(ReadFile(dir / "hard.txt"), "");
}

}  // namespace
