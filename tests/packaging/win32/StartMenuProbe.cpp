// Starts Brisvane from a Start-menu entry as the shell does, on wine's
// invisible desktop, and reports what a user would see, for
// scripts/test-windows-setup.sh:
//   start_menu_probe LINK
// reads the shell link with the system's own IShellLink (target and the
// folder it starts in), starts the target there, waits for its window,
// presses "Load menu items", and prints
//   target: PATH
//   folder: PATH
//   rows: N              rows of the description list
//   categories: N        rows of the category box
//   first row: TEXT      the first description ("" when none)
//   exit code: N         after the window was closed
// Exit code 0 when all of it could be done, 1 (with a line on standard
// error) otherwise.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

constexpr char kCaption[] = "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel";
constexpr DWORD kWaitMs = 30000;

int Fail(const char* what) {
  std::fprintf(stderr, "start_menu_probe: %s\n", what);
  return 1;
}

// The target and working folder of a shell link, read by the system.
bool ReadLink(const char* link, std::string& target, std::string& folder) {
  IShellLinkA* shellLink = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
    return false;
  bool ok = false;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t wide[MAX_PATH] = {};
    ::MultiByteToWideChar(CP_ACP, 0, link, -1, wide, MAX_PATH);
    char path[MAX_PATH] = {}, dir[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
        SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(shellLink->GetWorkingDirectory(dir, MAX_PATH))) {
      target = path;
      folder = dir;
      ok = true;
    }
    file->Release();
  }
  shellLink->Release();
  return ok;
}

// The process's visible top-level window captioned kCaption; null when the
// process ends first or none comes in time.
HWND WaitForWindow(const PROCESS_INFORMATION& pi) {
  struct Search {
    DWORD pid;
    HWND found;
  } s{pi.dwProcessId, nullptr};
  const ULONGLONG deadline = ::GetTickCount64() + kWaitMs;
  while (::GetTickCount64() < deadline) {
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          char text[256] = {};
          ::GetWindowTextA(w, text, sizeof text);
          if (pid != s->pid || !::IsWindowVisible(w) || std::string(text) != kCaption) return TRUE;
          s->found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (::WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: start_menu_probe LINK");
  if (FAILED(::CoInitialize(nullptr))) return Fail("CoInitialize failed");
  std::string target, folder;
  const bool read = ReadLink(argv[1], target, folder);
  ::CoUninitialize();
  if (!read) return Fail("the link could not be read");
  std::printf("target: %s\nfolder: %s\n", target.c_str(), folder.c_str());

  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string line = "\"" + target + "\"";
  if (!::CreateProcessA(target.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi))
    return Fail("the target could not be started");
  int result = 0;
  HWND main = WaitForWindow(pi);
  if (main == nullptr) {
    result = Fail("no window came");
  } else {
    HWND list = ::FindWindowExA(main, nullptr, "ListBox", nullptr);
    HWND combo = ::FindWindowExA(main, nullptr, "ComboBox", nullptr);
    HWND load = ::FindWindowExA(main, nullptr, "Button", "Load menu items");
    if (list == nullptr || combo == nullptr || load == nullptr) {
      result = Fail("the window lacks its list, category box or load button");
    } else {
      // Sent: the click has been handled when SendMessage returns.
      ::SendMessageA(load, BM_CLICK, 0, 0);
      const LRESULT rows = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
      std::printf("rows: %d\ncategories: %d\n", static_cast<int>(rows),
                  static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0)));
      // Read as UTF-16 and converted here: wine hands another process's
      // list-box text to an A call cut at its first character.
      wchar_t wide[256] = {};
      char first[512] = {};
      if (rows > 0 && ::SendMessageW(list, LB_GETTEXTLEN, 0, 0) < LRESULT{256}) {
        ::SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(wide));
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, first, sizeof first, nullptr, nullptr);
      }
      std::printf("first row: %s\n", first);
    }
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  }
  if (::WaitForSingleObject(pi.hProcess, kWaitMs) != WAIT_OBJECT_0) {
    ::TerminateProcess(pi.hProcess, 0xDEAD);
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    result = Fail("the program did not end after its window was closed");
  }
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  std::printf("exit code: %lu\n", static_cast<unsigned long>(code));
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return result;
}
