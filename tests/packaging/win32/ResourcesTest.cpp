// Orvello.exe and Brisvane.exe as Windows sees them: the resources read back
// from the built files with the system's own functions (version information,
// the icon group at every size, the manifest), and the running programs
// (common controls 6 loaded, per-monitor DPI awareness), on wine's invisible
// desktop. (The windows' own icons are checked by the window tests: wine
// answers WM_GETICON only within the process.)
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/win32/RunProgram.h"

namespace {

// One row of expectations per program; each test loops over the rows and sets fileName as the
// trace, so a failure says which program it concerns. The texts are compared literally, so a
// changed resource string or window caption must be changed here too.
struct ProgramCase {
  const char* path;
  const char* fileName;     // OriginalFilename
  const char* product;      // ProductName
  const char* description;  // FileDescription
  const char* caption;      // its main window's caption
  // Checked in both directions: with false, the manifest must not contain the UTF-8 entry.
  bool utf8;                // declares UTF-8 as its code page
};

const ProgramCase kPrograms[] = {
    {ORVELLO_EXE, "Orvello.exe", "Orvello", "Orvello, markup-to-text converter", "Orvello converter", true},
    {BRISVANE_EXE, "Brisvane.exe", "Brisvane", "Brisvane, item viewer",
     "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel", false},
};

// Looks only in the 040904B0 string table; a string stored under another language and code page
// counts as absent. The "<missing>" result differs from every expected text, so an absent entry
// fails the comparison and shows up readably in its message.
std::string VersionString(const std::vector<char>& info, const char* name) {
  const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
  char* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
    return "<missing>";
  // value points into info's buffer and must not be freed; the returned string is a copy.
  return std::string(value);
}

TEST(Resources, VersionInformationNamesTheProgramAndTheProjectVersion) {
  for (const ProgramCase& p : kPrograms) {
    SCOPED_TRACE(p.fileName);
    DWORD ignored = 0;
    // Zero means that no version information could be found. The assertion then leaves the whole
    // test, so later programs are not looked at.
    const DWORD size = ::GetFileVersionInfoSizeA(p.path, &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(::GetFileVersionInfoA(p.path, 0, size, info.data()));
    EXPECT_EQ(VersionString(info, "FileDescription"), p.description);
    EXPECT_EQ(VersionString(info, "ProductName"), p.product);
    EXPECT_EQ(VersionString(info, "OriginalFilename"), p.fileName);
    EXPECT_EQ(VersionString(info, "CompanyName"), "Example Org");
    EXPECT_NE(VersionString(info, "LegalCopyright").find("MIT"), std::string::npos);
    EXPECT_EQ(VersionString(info, "FileVersion"), ORV_VERSION);
    EXPECT_EQ(VersionString(info, "ProductVersion"), ORV_VERSION);

    // The fixed part: the same version as numbers.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two 16-bit parts, high word first: 0x00010002 and 0x00030000 give "1.2.3".
    // The fourth part is left out, so ORV_VERSION has to be three plain numbers joined by dots,
    // without leading zeros or a suffix.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, ORV_VERSION);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
  }
}

// The icon group holds every size Windows asks for (title bar and Alt+Tab at
// 100 % to 200 %, Explorer's views), each image exactly that size: the
// system would otherwise scale another one.
TEST(Resources, IconGroupHasEverySize) {
  for (const ProgramCase& p : kPrograms) {
    SCOPED_TRACE(p.fileName);
    // Mapped as data: none of the program's code runs, yet the handle works with the resource
    // functions.
    HMODULE module = ::LoadLibraryExA(p.path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC group = ::FindResourceA(module, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
      SCOPED_TRACE(size);
      // The group holds only a directory of its images. This call picks an entry and returns its
      // id, which names a separate RT_ICON resource, hence the second lookup; 0 means failure.
      const int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
      ASSERT_GT(id, 0);
      HRSRC image = ::FindResourceA(module, MAKEINTRESOURCEA(id), RT_ICON);
      ASSERT_NE(image, nullptr);
      HICON icon = ::CreateIconFromResourceEx(static_cast<BYTE*>(::LockResource(::LoadResource(module, image))),
                                              ::SizeofResource(module, image), TRUE, 0x00030000, size, size,
                                              LR_DEFAULTCOLOR);
      ASSERT_NE(icon, nullptr);
      ICONINFO info{};
      // GetIconInfo creates new bitmaps that the caller owns; DestroyIcon does not free them. A
      // monochrome icon has no colour bitmap, and then the mask is measured instead.
      ASSERT_TRUE(::GetIconInfo(icon, &info));
      BITMAP bitmap{};
      ::GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
      EXPECT_EQ(bitmap.bmWidth, size);
      if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
      ::DeleteObject(info.hbmMask);
      ::DestroyIcon(icon);
    }
    // LoadImage, as the shell and the windows load it.
    HANDLE big = ::LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 48, 48, 0);
    EXPECT_NE(big, nullptr);
    // Loaded without LR_SHARED, so this handle is ours to destroy.
    if (big != nullptr) ::DestroyIcon(static_cast<HICON>(big));
    ::FreeLibrary(module);
  }
}

// Returns an empty string both when the file cannot be loaded and when it has no manifest with id
// 1. The text is copied out before FreeLibrary, which invalidates the resource's memory, and its
// length comes from SizeofResource because resource data need not end in a NUL.
std::string ManifestOf(const char* path) {
  HMODULE module = ::LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::string text;
  if (HRSRC r = ::FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */))
    text.assign(static_cast<const char*>(::LockResource(::LoadResource(module, r))), ::SizeofResource(module, r));
  ::FreeLibrary(module);
  return text;
}

TEST(Resources, ManifestAsksForVisualStylesDpiAwarenessAndTheCodePage) {
  for (const ProgramCase& p : kPrograms) {
    SCOPED_TRACE(p.fileName);
    const std::string manifest = ManifestOf(p.path);
    ASSERT_FALSE(manifest.empty());
    // Plain substring search, not XML parsing: attribute order, spacing and quotes count. Writing
    // version before name in the manifest would fail here although it means the same.
    for (const char* part :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", ">PerMonitorV2</dpiAwareness>",
          ">true</dpiAware>", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "level=\"asInvoker\""})
      EXPECT_NE(manifest.find(part), std::string::npos) << part;
    EXPECT_EQ(manifest.find(">UTF-8</activeCodePage>") != std::string::npos, p.utf8);
  }
}

// --- the running programs --------------------------------------------------

struct Found {
  // Carries the search into the EnumWindows callback, which gets just one LPARAM, and the result
  // back out; window stays null until a match.
  DWORD pid;
  const char* caption;
  HWND window = nullptr;
};

// Polls until the window shows, the process ends or 30 seconds pass; the last two give null.
HWND WaitForMainWindow(const PROCESS_INFORMATION& pi, const char* caption) {
  Found f{pi.dwProcessId, caption};
  const ULONGLONG deadline = ::GetTickCount64() + 30000;
  while (::GetTickCount64() < deadline) {
    ::EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
          auto* f = reinterpret_cast<Found*>(l);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          char text[256] = {};
          ::GetWindowTextA(w, text, sizeof text);
          // TRUE goes on to the next window, FALSE stops the enumeration. The caption must match
          // in full, and the buffer holds at most 255 characters of it, so a longer one could
          // never match.
          if (pid != f->pid || !::IsWindowVisible(w) || std::string(text) != f->caption) return TRUE;
          f->window = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&f));
    if (f.window != nullptr) return f.window;
    // Serves as the pause between rounds and also notices at once when the program has exited.
    if (::WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
  return nullptr;
}

// The folder of the comctl32.dll that process `pid` has loaded; empty when
// it has none. Version 6 comes from its side-by-side assembly
// (WinSxS\...microsoft.windows.common-controls_..._6.0...), version 5 from
// the system folder.
std::string LoadedCommonControlsPath(DWORD pid) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return {};
  MODULEENTRY32 entry{};
  // Module32First fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  std::string path;
  for (BOOL more = ::Module32First(snapshot, &entry); more; more = ::Module32Next(snapshot, &entry))
    if (lstrcmpiA(entry.szModule, "comctl32.dll") == 0) path = entry.szExePath;
  ::CloseHandle(snapshot);
  // Lower case, because the caller searches for a lower-case folder name. The cast matters:
  // tolower is undefined for negative char values.
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

TEST(Resources, RunningProgramsUseCommonControls6AndAreDpiAwarePerMonitor) {
  // Windows 10's functions, not in the headers for Windows 7.
  using DpiContext = HANDLE;
  using DpiContextOf = DpiContext(WINAPI*)(HWND);
  using AwarenessOf = int(WINAPI*)(DpiContext);
  constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
  HMODULE user32 = ::GetModuleHandleA("user32.dll");
  auto contextOf = reinterpret_cast<DpiContextOf>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  auto awarenessOf = reinterpret_cast<AwarenessOf>(
      reinterpret_cast<void*>(::GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  ASSERT_NE(contextOf, nullptr);
  ASSERT_NE(awarenessOf, nullptr);
  for (const ProgramCase& p : kPrograms) {
    SCOPED_TRACE(p.fileName);
    testing_support::TempDir dir;
    // These starting values fail the expectations below if no window comes, since the callback
    // then returns without setting them.
    std::string comctl;
    bool perMonitor = false;
    const win32_test::Result r = win32_test::RunProgram(
        p.path, std::string("\"") + p.path + "\"", dir.path().string(), [&](const PROCESS_INFORMATION& pi) {
          HWND window = WaitForMainWindow(pi, p.caption);
          if (window == nullptr) return;
          // Both readings need the live process and window, so they come before WM_CLOSE is
          // posted.
          comctl = LoadedCommonControlsPath(pi.dwProcessId);
          // Version 2 of per-monitor awareness also yields this value; only the manifest test
          // tells the two apart.
          perMonitor = awarenessOf(contextOf(window)) == kPerMonitorAware;
          ::PostMessageA(window, WM_CLOSE, 0, 0);
        });
    EXPECT_EQ(r.code, 0u) << r.err;
    // The folder name starts with the architecture, so this expects 64-bit programs. The closing
    // "_6." pins the major version: a path in system32 or a folder with "_5.82" does not match,
    // nor does an empty path.
    EXPECT_NE(comctl.find("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."),
              std::string::npos)
        << comctl;
    EXPECT_TRUE(perMonitor);
  }
}

}  // namespace
