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

namespace platform {

namespace {

// The signals that ask a program to stop and that it may catch.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The created file that a stop signal deletes: the destination being written.
// It lives in static storage, so the handler never reads freed memory; the
// handler reads the rest only while `state` is kHeld.
struct HeldFile {
  enum : int { kFree, kWriting, kHeld };
  std::atomic<int> state{kFree};
  char path[PATH_MAX];  // open() takes no longer path
  dev_t device = 0;
  ino_t inode = 0;
};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

HeldFile heldFile;

// Deletes `path` if it still is the regular file `device`/`inode`. Only calls
// that are safe in a signal handler.
bool DeleteIfStill(const char* path, dev_t device, ino_t inode) {
  struct stat st;
  if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_dev != device || st.st_ino != inode) return false;
  return ::unlink(path) == 0;
}

extern "C" void OnStopSignal(int signal) {
  if (heldFile.state.load() == HeldFile::kHeld)
    DeleteIfStill(heldFile.path, heldFile.device, heldFile.inode);
  // End as the signal ends a program that does not catch it: the parent sees
  // the signal (a shell says 128 + its number), and a shell loop around the
  // program stops on Ctrl-C as it should.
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

// Keeps the stop signals waiting while a file is created and recorded, so
// that none of them finds a created file not yet recorded.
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
  // (-1 for a device or a pipe, which are not locked). A regular file is
  // recorded for the stop signals while nothing else is.
  PosixOutputFile(int fd, int lockFd, FileId id, const std::string& path)
      : fd_(fd), lockFd_(lockFd), id_(id) {
    if (!id.regular || path.size() >= sizeof heldFile.path) return;
    int expected = HeldFile::kFree;
    if (!heldFile.state.compare_exchange_strong(expected, HeldFile::kWriting)) return;
    std::memcpy(heldFile.path, path.c_str(), path.size() + 1);
    heldFile.device = static_cast<dev_t>(id.device);
    heldFile.inode = static_cast<ino_t>(id.inode);
    heldFile.state.store(HeldFile::kHeld);
    recorded_ = true;
  }
  // Lets the file go: no longer a stop signal's to delete, and no longer
  // locked. By now it is complete, or deleted by the failed run.
  ~PosixOutputFile() override {
    if (recorded_) heldFile.state.store(HeldFile::kFree);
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
  bool recorded_ = false;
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
    StopSignalsWait wait;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return nullptr;
      struct stat st;
      if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
      }
      FileId id;
      id.regular = S_ISREG(st.st_mode);
      id.device = st.st_dev;
      id.inode = st.st_ino;
      if (!id.regular) return std::make_unique<PosixOutputFile>(fd, -1, id, path);

      // Another run writes it. A file system without locks (the call fails
      // otherwise) is written unlocked, as before.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return nullptr;
      }
      // The run that held the lock may have deleted the file, or another
      // program put a new file in its place, between our open and our lock:
      // writing would go into a file that has no name. Open the name anew.
      struct stat named;
      if (::stat(path.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
          named.st_ino != st.st_ino) {
        ::close(fd);
        continue;
      }
      // A second descriptor keeps the lock after Close, until the file is
      // let go.
      const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (lockFd < 0 || ::ftruncate(fd, 0) != 0) {
        if (lockFd >= 0) ::close(lockFd);
        ::close(fd);
        return nullptr;
      }
      return std::make_unique<PosixOutputFile>(fd, lockFd, id, path);
    }
    return nullptr;
  }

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

  bool DeleteCreated(const std::string& path, const FileId& id) override {
    if (!id.regular) return false;
    return DeleteIfStill(path.c_str(), static_cast<dev_t>(id.device), static_cast<ino_t>(id.inode));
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

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace platform
