// A stop signal at each step of creating a destination that exists already,
// taken by the creating thread or by another one (as a window's toolkit
// threads take them): before the file is emptied it stays as it was; after,
// the run's name of it goes and no name keeps anything. Each case runs in a
// child process, which the signal ends.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/StopSignals.h"
#include "platform/posix/CreateSeam.h"
#include "tests/support/TempDir.h"
#include "tests/support/posix/WaitForChild.h"

namespace {

using platform::CreateStep;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct StopCase {
  CreateStep step;
  bool otherThread;  // the signal goes to a thread that does not create
  bool keeps;        // the destination keeps its old content
};

// What the child's hook does; set in the child before it creates.
StopCase stopCase;
int stopSignal = 0;
pthread_t bystander;

void SendAtStep(CreateStep step) {
  if (step != stopCase.step) return;
  if (stopCase.otherThread)
    ::pthread_kill(bystander, stopSignal);
  else
    ::raise(stopSignal);
  // The signal ends the program within a moment; one still here after five
  // seconds goes on, and the test sees it end normally.
  for (int i = 0; i < 50; ++i) ::usleep(100000);
}

void* StandBy(void*) {
  for (;;) ::pause();
}

// The child: stop signals handled as the program handles them, a thread that
// only stands by, then a run that writes "new text" into `dest`.
[[noreturn]] void RunChild(const std::string& dest) {
  platform::DeleteHeldFileOnStopSignals();
  if (::pthread_create(&bystander, nullptr, StandBy, nullptr) != 0) ::_exit(3);
  platform::SetCreateHook(SendAtStep);
  auto file = platform::RealFileSystem().Create(dest);
  if (!file) ::_exit(2);
  std::size_t count = 0;
  file->Write("new text", 8, count);
  file->Close();
  file.reset();
  ::_exit(0);
}

TEST(StopSignalsTest, AtEachStepOfReplacingAFile) {
  const StopCase cases[] = {
      {CreateStep::kBeforeEmptying, false, true},
      {CreateStep::kBeforeEmptying, true, true},
      {CreateStep::kAfterEmptying, false, false},
      {CreateStep::kAfterEmptying, true, false},
  };
  for (const StopCase& c : cases) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(sigabbrev_np(signal)) +
                   (c.step == CreateStep::kBeforeEmptying ? " before" : " after") +
                   " emptying, taken by " + (c.otherThread ? "another thread" : "the creating thread"));
      TempDir dir;
      const std::string dest = dir / "out.txt";
      WriteFile(dest, "old text, longer than the new");
      std::filesystem::create_hard_link(dest, dir / "other.txt");

      stopCase = c;
      stopSignal = signal;
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) RunChild(dest);
      const int status = testing_support::WaitForChild(pid);

      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
      if (c.keeps) {
        EXPECT_EQ(ReadFile(dest), "old text, longer than the new");
        EXPECT_EQ(ReadFile(dir / "other.txt"), "old text, longer than the new");
      } else {
        EXPECT_FALSE(std::filesystem::exists(dest));
        EXPECT_EQ(ReadFile(dir / "other.txt"), "");
      }
    }
  }
}

}  // namespace
