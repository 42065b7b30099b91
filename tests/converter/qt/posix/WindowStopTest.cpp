// The window road stopped by each stop signal just after a conversion started
// from its window has emptied an existing destination, the signal taken by
// one of the toolkit's threads rather than by the thread that converts (as
// the system may hand it to any thread that does not block it). The road is
// started through the window module's entry point, as the program starts it;
// each run is a child process, which the signal ends. The destination must
// not be left emptied: its name goes, and its other name (a hard link) keeps
// nothing of the run.
//
// No configuration lies beside this test program: the main window's creation
// reports it, and that report is where the test fills the fields and presses
// Run.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "converter/qt/mainform.h"
#include "converter/program/module.h"
#include "platform/posix/CreateSeam.h"
#include "platform/qt/QtBoxes.h"
#include "tests/support/posix/WaitForChild.h"

extern "C" int OrvelloRunWindowRoad(int* argc, char** argv);

namespace {

int failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  }
}

int stopSignal = 0;

// True when thread `tid` of this process blocks `signal` (its SigBlk mask).
bool Blocks(const std::string& tid, int signal) {
  std::ifstream status("/proc/self/task/" + tid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigBlk:", 0) != 0) continue;
    const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
    return (mask >> (signal - 1)) & 1;
  }
  return true;
}

// At the step after the destination has been emptied: the stop signal to a
// thread that is not this one and does not block it. None: exit code 4.
void SignalAnotherThread(platform::CreateStep step) {
  if (step != platform::CreateStep::kAfterEmptying) return;
  const long self = ::syscall(SYS_gettid);
  long target = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(tasks)) {
      const long tid = std::atol(entry->d_name);
      if (tid > 0 && tid != self && !Blocks(entry->d_name, stopSignal)) {
        target = tid;
        break;
      }
    }
    ::closedir(tasks);
  }
  if (target == 0) ::_exit(4);
  ::syscall(SYS_tgkill, ::getpid(), target, stopSignal);
  // The signal ends the program within a moment; one still here after five
  // seconds finishes the conversion and closes the window.
  for (int i = 0; i < 50; ++i) ::usleep(100000);
}

[[noreturn]] void RunChild(const std::string& source, const std::string& dest) {
  platform::SetCreateHook(SignalAnotherThread);
  platform::SetBoxObserver([source, dest](const platform::BoxRecord&) {
    QMetaObject::invokeMethod(
        qApp,
        [source, dest] {
          MainForm->edFileSour->setText(QString::fromStdString(source));
          MainForm->edFileDest->setText(QString::fromStdString(dest));
          MainForm->Start->click();
          MainForm->close();
        },
        Qt::QueuedConnection);
  });
  int argc = 1;
  char name[] = "OrvelloWindowStop";
  char* argv[] = {name, nullptr};
  const int code = OrvelloRunWindowRoad(&argc, argv);
  ::_exit(code == 0 ? 0 : 5);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("orvello-window-stop-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "page.html", std::ios::binary) << "some text";

  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string name = sigabbrev_np(signal);
    const fs::path dest = dir / "out.txt";
    std::ofstream(dest, std::ios::binary) << "old content";
    fs::create_hard_link(dest, dir / "other.txt");

    stopSignal = signal;
    const pid_t pid = ::fork();
    if (pid == 0) RunChild((dir / "page.html").string(), dest.string());
    const int status = testing_support::WaitForChild(pid);

    Check(!(WIFEXITED(status) && WEXITSTATUS(status) == 4), name + ": no toolkit thread takes the signal");
    Check(WIFSIGNALED(status) && WTERMSIG(status) == signal,
          name + ": ended by the signal (wait status " + std::to_string(status) + ")");
    Check(!fs::exists(dest), name + ": the destination is gone");
    Check(fs::exists(dir / "other.txt") && ReadAll(dir / "other.txt").empty(),
          name + ": its other name keeps nothing");
    fs::remove(dest);
    fs::remove(dir / "other.txt");
  }
  fs::remove_all(dir);
  std::printf("%s\n", failures ? "FAILED" : "PASSED");
  return failures ? 1 : 0;
}
