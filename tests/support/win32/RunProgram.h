// Starts a Windows program the way a user's shell does and collects what it
// leaves: exit code, standard output, standard error.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/TempDir.h"

namespace win32_test {

struct Result {
  DWORD code = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

namespace detail {

inline std::wstring Wide(const std::string& utf8) {
  std::wstring wide(utf8.size() + 1, L'\0');
  wide.resize(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(),
                                                             static_cast<int>(wide.size()))));
  if (!wide.empty()) wide.pop_back();
  return wide;
}

inline Result RunOnce(const std::string& application, const std::string& commandLine, const std::string& cwd,
                      const std::function<void(const PROCESS_INFORMATION&)>& whileRunning, bool utf8) {
  testing_support::TempDir capture;
  const std::string outPath = capture / "out";
  const std::string errPath = capture / "err";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto create = [&](const std::string& path) {
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE out = create(outPath);
  HANDLE err = create(errPath);
  HANDLE in = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  auto wide = [utf8](const std::string& text) {
    if (utf8) return Wide(text);
    std::wstring w(text.size() + 1, L'\0');
    w.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w.data(), static_cast<int>(w.size()))));
    if (!w.empty()) w.pop_back();
    return w;
  };
  std::wstring line = wide(commandLine);
  Result r;
  if (::CreateProcessW(wide(application).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       wide(cwd).c_str(), &si, &pi)) {
    if (whileRunning) whileRunning(pi);
    if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
      ::TerminateProcess(pi.hProcess, 0xDEAD);
      ::WaitForSingleObject(pi.hProcess, INFINITE);
    }
    ::GetExitCodeProcess(pi.hProcess, &r.code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  r.out = testing_support::ReadFile(outPath);
  r.err = testing_support::ReadFile(errPath);
  return r;
}

}  // namespace detail

// Runs `application` with the exact command line `commandLine` in the folder
// `cwd`, standard input empty, standard output and error into files. The
// three are bytes of this process's ANSI code page; with `utf8`, UTF-8 (for
// names that code page cannot spell).
// `whileRunning`, when given, is called with the process once it has started
// (to find and close its boxes); the program is then waited for. A program
// that does not end within a minute is ended and reported as code 0xDEAD.
inline Result RunProgram(const std::string& application, const std::string& commandLine,
                         const std::string& cwd,
                         const std::function<void(const PROCESS_INFORMATION&)>& whileRunning = {},
                         bool utf8 = false) {
  // Under wine a program now and then does not start at all: no exit code
  // of its own (0xFFFFFFFF), not a byte written. Such a run is made again,
  // twice at most; the programs under test never end that way themselves.
  Result r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    r = detail::RunOnce(application, commandLine, cwd, whileRunning, utf8);
    if (r.code != 0xFFFFFFFF || !r.out.empty() || !r.err.empty()) break;
  }
  return r;
}

}  // namespace win32_test
