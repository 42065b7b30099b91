// The POSIX file system.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/StopSignals.h"
#include "platform/posix/CreateSeam.h"

namespace platform {

namespace {

// The signals that ask a program to stop and that it may catch.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The destination of the run, as far as a stop signal needs to know it.
//
// A stop signal may come at any moment and, on the window road, on any of the
// toolkit's threads while the thread that converts goes on. Keeping the
// signals out (a signal mask) around the creation does not work: the mask is
// per thread, so another thread takes the signal instead, and around an open
// that waits (a named pipe without a reader, a device, a hung network mount)
// it keeps the program from stopping at all. Starting the toolkit with the
// signals masked would not do either: threads started later from the main
// thread take its mask again. So nothing is masked but the one call that
// makes a new file. Each step of the creation is published in `state` before
// it is taken, and a handler acts on the step it finds:
//   kFree, kClaimed: nothing of the destination has changed (it is being
//     opened, locked or checked): the program ends and leaves it as it was.
//   kCreating: a new file is being made; only the creating thread can be in
//     that step, with the stop signals masked for that call (which never
//     waits for a reader), so that no file is made and not recorded.
//   kEmptying, kHeld: the file is the run's: the handler empties it, so that
//     no other link to it keeps partial text, and deletes its name while the
//     name still leads to it.
//   kStopping: a handler has decided; the creating thread takes no further
//     step, and another signal waits for the end.
// Only the creating thread (`owner`) cleans up a file that the run has
// touched: a handler on another thread could empty the file while that
// thread writes into it again. Such a handler passes the signal on to the
// owner, which takes it at once, and returns. The state lives in static
// storage, so a handler never reads freed memory.
struct HeldFile {
  enum : int { kFree, kClaimed, kCreating, kEmptying, kHeld, kStopping };
  std::atomic<int> state{kFree};
  pthread_t owner{};
  char path[PATH_MAX];  // open() takes no longer path
  int fd = -1;          // a descriptor of the file, open while it is held
  dev_t device = 0;
  ino_t inode = 0;
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

HeldFile heldFile;

void (*createHook)(CreateStep) = nullptr;

void AtStep(CreateStep step) {
  if (createHook != nullptr) createHook(step);
}

// Deletes `path` if it still is the regular file `device`/`inode`. Only calls
// that are safe in a signal handler.
bool DeleteIfStill(const char* path, dev_t device, ino_t inode) {
  struct stat st;
  if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_dev != device || st.st_ino != inode) return false;
  return ::unlink(path) == 0;
}

[[noreturn]] void WaitForTheEnd() {
  for (;;) ::pause();
}

// End as the signal ends a program that does not catch it: the parent sees
// the signal (a shell says 128 + its number), and a shell loop around the
// program stops on Ctrl-C as it should.
[[noreturn]] void EndBy(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

extern "C" void OnStopSignal(int signal) {
  const int savedErrno = errno;
  for (;;) {
    int step = heldFile.state.load();
    if (step == HeldFile::kStopping) WaitForTheEnd();
    if (step == HeldFile::kFree || step == HeldFile::kClaimed) {
      if (heldFile.state.compare_exchange_strong(step, HeldFile::kStopping)) break;
      continue;  // the creating thread has taken a step meanwhile
    }
    if (!::pthread_equal(::pthread_self(), heldFile.owner)) {
      ::pthread_kill(heldFile.owner, signal);
      errno = savedErrno;
      return;
    }
    // In the creating thread, which stands still while this runs: no other
    // handler changes these steps. (Never kCreating: this thread keeps the
    // stop signals out for that step.)
    heldFile.state.store(HeldFile::kStopping);
    if (heldFile.fd >= 0) ::ftruncate(heldFile.fd, 0);
    DeleteIfStill(heldFile.path, heldFile.device, heldFile.inode);
    break;
  }
  EndBy(signal);
}

// Keeps the stop signals waiting in this thread, for a call that cannot wait.
class StopSignalsWait {
 public:
  StopSignalsWait() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : kStopSignals) sigaddset(&stops, s);
    ::pthread_sigmask(SIG_BLOCK, &stops, &previous_);
  }
  ~StopSignalsWait() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  StopSignalsWait(const StopSignalsWait&) = delete;
  StopSignalsWait& operator=(const StopSignalsWait&) = delete;

 private:
  sigset_t previous_;
};

// The steps of one creation in `heldFile`, when it is recorded there. One
// destination at a time is: a second one held at the same time in the same
// process (only tests do that) is not, and a stop signal leaves it as it is.
class Steps {
 public:
  explicit Steps(bool recorded) : recorded_(recorded) {}
  bool recorded() const { return recorded_; }
  // Takes the step from `from` to `to`, unless a stop signal has decided
  // meanwhile: the program is then ending, and this thread waits for it.
  void Take(int from, int to) {
    if (!recorded_) return;
    if (!heldFile.state.compare_exchange_strong(from, to)) WaitForTheEnd();
  }
  void Record(int fd, const struct stat& st) {
    if (!recorded_) return;
    heldFile.fd = fd;
    heldFile.device = st.st_dev;
    heldFile.inode = st.st_ino;
  }

 private:
  bool recorded_;
};

class PosixInputFile final : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  bool Read(char* buf, std::size_t size, std::size_t& count) override {
    for (;;) {
      ssize_t r = ::read(fd_, buf, size);
      if (r >= 0) {
        count = static_cast<std::size_t>(r);
        return true;
      }
      if (errno != EINTR) return false;
    }
  }

  std::uint64_t SizeHint() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  bool MayReadAhead() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }

  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

class PosixOutputFile final : public OutputFile {
 public:
  // `lockFd` is a second descriptor of the same open file, holding its lock
  // (-1 for a device or a pipe, which are not locked). `recorded`: the file
  // is the one in heldFile, which this object lets go.
  PosixOutputFile(int fd, int lockFd, FileId id, bool recorded)
      : fd_(fd), lockFd_(lockFd), id_(id), recorded_(recorded) {}
  // Lets the file go: no longer a stop signal's to delete, and no longer
  // locked. By now it is complete, or deleted by the failed run.
  ~PosixOutputFile() override {
    if (recorded_) Steps(true).Take(HeldFile::kHeld, HeldFile::kFree);
    if (fd_ >= 0) ::close(fd_);
    if (lockFd_ >= 0) ::close(lockFd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  // write() may legally take only part of a block (pipes, signals); keep
  // going until all of it is out or the system reports an error.
  bool Write(const char* buf, std::size_t size, std::size_t& count) override {
    count = 0;
    while (count < size) {
      ssize_t w = ::write(fd_, buf + count, size - count);
      if (w < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (w == 0) return false;
      count += static_cast<std::size_t>(w);
    }
    return true;
  }

  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

  FileId Id() const override { return id_; }

 private:
  int fd_;
  int lockFd_;
  FileId id_;
  bool recorded_;
};

// How often Create opens the name again when the file it locked was deleted
// or replaced in the meantime (by the run that held it before).
constexpr int kCreateAttempts = 8;

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // A folder opens for reading on POSIX but is no file of bytes.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd);
  }

  // A regular file is locked (flock, exclusive) before anything of it is
  // emptied, and stays locked until its OutputFile is destroyed: a second
  // run into it fails here and leaves it alone, and a run that failed deletes
  // only a file that no other run has taken over. Devices and pipes are not
  // locked: any number of runs may write to /dev/null.
  std::unique_ptr<OutputFile> Create(const std::string& path) override {
    int step = HeldFile::kFree;
    const bool recorded = path.size() < sizeof heldFile.path &&
                          heldFile.state.compare_exchange_strong(step, HeldFile::kClaimed);
    if (step == HeldFile::kStopping) WaitForTheEnd();
    Steps steps(recorded);
    if (recorded) {
      heldFile.owner = ::pthread_self();
      std::memcpy(heldFile.path, path.c_str(), path.size() + 1);
      heldFile.fd = -1;
      heldFile.device = 0;
      heldFile.inode = 0;
    }
    auto file = CreateSteps(path, steps);
    if (!file) steps.Take(HeldFile::kClaimed, HeldFile::kFree);
    return file;
  }

 private:
  // Create's work, from kClaimed; on failure back at kClaimed.
  static std::unique_ptr<OutputFile> CreateSteps(const std::string& path, Steps& steps) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      // An existing file, a pipe or a device: this open may wait (for a
      // pipe's reader), and a stop signal then ends the program at once.
      int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      if (fd < 0 && errno == EINTR) continue;
      if (fd < 0 && errno == ENOENT) {
        // A new file. The name may be a dangling symbolic link: O_EXCL
        // would refuse it. O_NONBLOCK, in case a pipe has just taken the
        // name: no wait while the stop signals are kept out.
        StopSignalsWait wait;
        steps.Take(HeldFile::kClaimed, HeldFile::kCreating);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
        struct stat st;
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
          // Made here (or made empty by someone else just now, which a stop
          // then deletes as if it were the run's own: nothing of it is lost).
          int lockFd = -1;
          const Lock lock = LockNamed(fd, path, st, lockFd);
          if (lock == Lock::kHeld) {
            steps.Record(lockFd, st);
            steps.Take(HeldFile::kCreating, HeldFile::kHeld);
            return Output(fd, lockFd, st, steps);
          }
          steps.Take(HeldFile::kCreating, HeldFile::kClaimed);
          if (lock == Lock::kRenamed) continue;
          return nullptr;
        }
        steps.Take(HeldFile::kCreating, HeldFile::kClaimed);
        if (fd < 0) return nullptr;
        // Something else took the name meanwhile: no file of this run's
        // making. Written as any existing file, with the usual blocking.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
          ::close(fd);
          return nullptr;
        }
      }
      if (fd < 0) return nullptr;

      struct stat st;
      if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
      }
      if (!S_ISREG(st.st_mode)) {
        // A pipe or a device: nothing of it to restore or delete.
        steps.Take(HeldFile::kClaimed, HeldFile::kFree);
        return Output(fd, -1, st, steps);
      }

      int lockFd = -1;
      const Lock lock = LockNamed(fd, path, st, lockFd);
      if (lock == Lock::kRenamed) continue;
      if (lock != Lock::kHeld) return nullptr;
      // Recorded before anything of it changes: a stop signal up to here
      // leaves the file as it was, one from here on deletes it.
      steps.Record(lockFd, st);
      AtStep(CreateStep::kBeforeEmptying);
      steps.Take(HeldFile::kClaimed, HeldFile::kEmptying);
      if (::ftruncate(fd, 0) != 0) {
        steps.Take(HeldFile::kEmptying, HeldFile::kClaimed);
        ::close(lockFd);
        ::close(fd);
        return nullptr;
      }
      AtStep(CreateStep::kAfterEmptying);
      steps.Take(HeldFile::kEmptying, HeldFile::kHeld);
      return Output(fd, lockFd, st, steps);
    }
    return nullptr;
  }

  enum class Lock { kHeld, kBusy, kRenamed, kFailed };

  // Locks the regular file `fd`, opened as `path`, and gives a second
  // descriptor that keeps the lock after Close, until the file is let go.
  // kBusy (another run writes it) and kRenamed (the name no longer leads to
  // it) close `fd`, as kFailed does.
  static Lock LockNamed(int fd, const std::string& path, const struct stat& st, int& lockFd) {
    // A file system without locks (the call fails otherwise) is written
    // unlocked, as before.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      return Lock::kBusy;
    }
    // The run that held the lock may have deleted the file, or another
    // program put a new file in its place, between our open and our lock:
    // writing would go into a file that has no name. Open the name anew.
    struct stat named;
    if (::stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino) {
      ::close(fd);
      return Lock::kRenamed;
    }
    lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) {
      ::close(fd);
      return Lock::kFailed;
    }
    return Lock::kHeld;
  }

  static std::unique_ptr<OutputFile> Output(int fd, int lockFd, const struct stat& st,
                                            const Steps& steps) {
    FileId id;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return std::make_unique<PosixOutputFile>(fd, lockFd, id, steps.recorded() && id.regular);
  }

 public:
  bool Exists(const std::string& path) override {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool SameFile(const std::string& a, const std::string& b) override {
    struct stat sa, sb;
    if (a.empty() || b.empty()) return false;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

  // The file is emptied before its name goes, so that no other name of it (a
  // hard link) keeps the partial text. The run's own descriptor does that
  // when the file is the recorded one; otherwise the name is opened again,
  // if it still leads to the file.
  bool DeleteCreated(const std::string& path, const FileId& id) override {
    if (!id.regular) return false;
    const dev_t device = static_cast<dev_t>(id.device);
    const ino_t inode = static_cast<ino_t>(id.inode);
    if (heldFile.state.load() == HeldFile::kHeld && ::pthread_equal(heldFile.owner, ::pthread_self()) &&
        heldFile.device == device && heldFile.inode == inode) {
      ::ftruncate(heldFile.fd, 0);
    } else {
      EmptyIfStill(path.c_str(), device, inode);
    }
    return DeleteIfStill(path.c_str(), device, inode);
  }

 private:
  static void EmptyIfStill(const char* path, dev_t device, ino_t inode) {
    struct stat st;
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_dev != device || st.st_ino != inode) return;
    // O_NONBLOCK and O_NOFOLLOW: whatever takes the name meanwhile is
    // neither waited for nor followed, and fstat tells it apart.
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == device && st.st_ino == inode)
      ::ftruncate(fd, 0);
    ::close(fd);
  }
};

}  // namespace

void DeleteHeldFileOnStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // One stop at a time: a second signal waits while the first one cleans up.
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int s : kStopSignals) {
    struct sigaction current {};
    if (::sigaction(s, nullptr, &current) != 0) continue;
    // Ignored when the program started (nohup, a background job of a shell
    // without job control): it stays ignored.
    if (current.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &action, nullptr);
  }
}

void SetCreateHook(void (*hook)(CreateStep)) { createHook = hook; }

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace platform
