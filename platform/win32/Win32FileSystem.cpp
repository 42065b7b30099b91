#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <limits>

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr std::size_t kMaxPiece = std::numeric_limits<DWORD>::max() / 2;

// The identity of an open file: volume serial number and file index. Only a
// disk file that is neither a folder nor a reparse point counts as regular.
FileId IdentityOf(HANDLE h) {
  FileId id;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return id;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  id.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  return id;
}

// CreateFileW on the wide form of `path`.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    ::SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) ::CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

class Win32InputFile final : public InputFile {
 public:
  explicit Win32InputFile(HANDLE h) : h_(h) {}
  ~Win32InputFile() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  Win32InputFile(const Win32InputFile&) = delete;
  Win32InputFile& operator=(const Win32InputFile&) = delete;

  bool Read(char* buf, std::size_t size, std::size_t& count) override {
    DWORD got = 0;
    if (!::ReadFile(h_, buf, static_cast<DWORD>(size < kMaxPiece ? size : kMaxPiece), &got, nullptr)) {
      // The writing end of a pipe closed: the end of the input, as on POSIX.
      if (::GetLastError() != ERROR_BROKEN_PIPE) return false;
      got = 0;
    }
    count = got;
    return true;
  }

  bool MayReadAhead() override { return ::GetFileType(h_) == FILE_TYPE_DISK; }

  bool Close() override {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

class Win32OutputFile final : public OutputFile {
 public:
  Win32OutputFile(HANDLE h, FileId id) : h_(h), id_(id) {}
  ~Win32OutputFile() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  Win32OutputFile(const Win32OutputFile&) = delete;
  Win32OutputFile& operator=(const Win32OutputFile&) = delete;

  // A pipe may take part of a block; keep going until all of it is out or
  // the system reports an error.
  bool Write(const char* buf, std::size_t size, std::size_t& count) override {
    count = 0;
    while (count < size) {
      std::size_t piece = size - count < kMaxPiece ? size - count : kMaxPiece;
      DWORD put = 0;
      if (!::WriteFile(h_, buf + count, static_cast<DWORD>(piece), &put, nullptr) || put == 0) return false;
      count += put;
    }
    return true;
  }

  bool Close() override {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) != 0;
  }

  FileId Id() const override { return id_; }

 private:
  HANDLE h_;
  FileId id_;
};

}  // namespace

std::wstring WidePath(const std::string& path) {
  if (path.empty() || path.size() > 32767) return {};
  const int length = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(),
                                           static_cast<int>(path.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), wide.data(),
                        length);
  // A NUL byte would end the name early: a name with one names nothing.
  if (wide.find(L'\0') != std::wstring::npos) return {};
  // Already a name of the object manager's own (\\?\, \\.\): as it is.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  // Short names go as given: the system resolves them as always (devices
  // such as NUL or CON included).
  if (wide.size() < MAX_PATH - 12) return wide;
  // A long name is made full first (relative to the current folder, "." and
  // ".." resolved, slashes made backslashes), since the prefix turns all
  // such processing off.
  std::wstring full(wide.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return {};
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::unique_ptr<InputFile> Win32FileSystem::OpenRead(const std::string& path) {
  if (path.empty()) return nullptr;
  // Readers may share the file, writers may not: opening fails while another
  // program has it open for writing (a sharing violation), and no writer can
  // open it while it is read. A folder does not open without backup semantics.
  HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32InputFile>(h);
}

std::unique_ptr<OutputFile> Win32FileSystem::Create(const std::string& path) {
  if (path.empty()) return nullptr;
  HANDLE h = Open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32OutputFile>(h, IdentityOf(h));
}

bool Win32FileSystem::Exists(const std::string& path) {
  if (path.empty()) return false;
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  // No access asked (attributes only), every sharing allowed: this works
  // whoever else holds the files open.
  auto open = [](const std::string& path) {
    return Open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS);
  };
  Handle ha(open(a));
  if (!ha.valid()) return false;
  Handle hb(open(b));
  if (!hb.valid()) return false;
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!::GetFileInformationByHandle(ha.get(), &ia) || !::GetFileInformationByHandle(hb.get(), &ib))
    return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool Win32FileSystem::DeleteCreated(const std::string& path, const FileId& id) {
  if (!id.regular || path.empty()) return false;
  // The link itself, not what it points to.
  Handle h(Open(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
              FILE_FLAG_OPEN_REPARSE_POINT));
  if (!h.valid()) return false;
  const FileId now = IdentityOf(h.get());
  if (!now.regular || now.device != id.device || now.inode != id.inode) return false;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  return ::SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

}  // namespace platform
