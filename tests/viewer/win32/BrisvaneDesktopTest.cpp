// Brisvane.exe run as a user runs it, on wine's invisible desktop: its window
// found through its handle, loaded and closed; and, when the system has no
// WebBrowser control, the main routine's error box and the end of the program.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "tests/support/TempDir.h"
#include "tests/support/win32/RunProgram.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;
using win32_test::Result;
using win32_test::RunProgram;

constexpr char kCaption[] = "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel";
constexpr int kBoxTextId = 0xFFFF;
constexpr char kEmulationKey[] =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";

std::string Text(HWND window) {
  char buf[1024] = {};
  ::GetWindowTextA(window, buf, sizeof buf);
  return buf;
}

// A visible top-level dialog window of the process captioned `caption`: a
// message box (it has the text control) or the form. Waits for it; null when
// the process ends first or nothing comes within half a minute (the process
// is then ended).
HWND WaitForWindow(const PROCESS_INFORMATION& pi, const std::string& caption, bool box) {
  const ULONGLONG deadline = ::GetTickCount64() + 30000;
  struct Search {
    DWORD pid;
    const std::string* caption;
    bool box;
    HWND found = nullptr;
  } s{pi.dwProcessId, &caption, box};
  for (;;) {
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          char cls[64] = {};
          ::GetClassNameA(w, cls, sizeof cls);
          if (pid != s->pid || std::string(cls) != "#32770" || !::IsWindowVisible(w) || Text(w) != *s->caption)
            return TRUE;
          if ((::GetDlgItem(w, kBoxTextId) != nullptr) != s->box) return TRUE;
          s->found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (::WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
    if (::GetTickCount64() > deadline) {
      ::TerminateProcess(pi.hProcess, 0xDEAD);
      return nullptr;
    }
  }
}

class BrisvaneDesktop : public ::testing::Test {
 protected:
  Result Run(const std::function<void(const PROCESS_INFORMATION&)>& user) {
    return RunProgram(BRISVANE_EXE, "\"" BRISVANE_EXE "\"", work.path().string(), user);
  }
  TempDir work;
};

TEST_F(BrisvaneDesktop, OpensItsWindowLoadsTheListsAndEndsWhenClosed) {
  WriteFile(work / "menu_items.txt", "a.htm;Fire\r\nb.htm;Water\r\n");
  WriteFile(work / "drop_down_items.txt", "Fire\r\n");
  int rows = -1, categories = -1;
  bool enabledAfter = true;
  bool found = false;
  DWORD mode = 0;
  ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kEmulationKey, "Brisvane.exe");
  Result r = Run([&](const PROCESS_INFORMATION& pi) {
    HWND main = WaitForWindow(pi, kCaption, false);
    ASSERT_NE(main, nullptr);
    found = true;
    DWORD size = sizeof mode;
    ::RegGetValueA(HKEY_CURRENT_USER, kEmulationKey, "Brisvane.exe", RRF_RT_REG_DWORD, nullptr, &mode, &size);
    HWND list = ::FindWindowExA(main, nullptr, "ListBox", nullptr);
    HWND combo = ::FindWindowExA(main, nullptr, "ComboBox", nullptr);
    HWND load = ::FindWindowExA(main, nullptr, "Button", "Load menu items");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(load, nullptr);
    // Sent: the click has been handled when SendMessage returns.
    ::SendMessageA(load, BM_CLICK, 0, 0);
    rows = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    categories = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    enabledAfter = ::IsWindowEnabled(load) != FALSE;
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  });
  EXPECT_TRUE(found);
  EXPECT_EQ(mode, 11001u) << "pages rendered in Internet Explorer 11's edge mode";
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(categories, 1);
  EXPECT_FALSE(enabledAfter);
  EXPECT_EQ(r.code, 0u);
}

TEST_F(BrisvaneDesktop, WithoutABrowserControlTheErrorIsShownAndTheProgramEnds) {
  // ieframe.dll serves the WebBrowser class: without it there is none. (Wine
  // reads a program's own DLL overrides from this key when it starts.)
  const char* const key = "Software\\Wine\\AppDefaults\\Brisvane.exe\\DllOverrides";
  HKEY overrides = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &overrides, nullptr),
            ERROR_SUCCESS);
  ::RegSetValueExA(overrides, "ieframe", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
  ::RegCloseKey(overrides);
  std::string text;
  bool boxFound = false, windowShown = false;
  Result r = Run([&](const PROCESS_INFORMATION& pi) {
    HWND box = WaitForWindow(pi, "Brisvane", true);
    if (box == nullptr) return;
    boxFound = true;
    text = Text(::GetDlgItem(box, kBoxTextId));
    windowShown = ::FindWindowA("#32770", kCaption) != nullptr;
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  });
  ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
  ASSERT_TRUE(boxFound);
  // "error 0x" and eight hex digits, then ")": the framework's display adds
  // no full stop after a byte below '.'.
  const std::string start = "The web browser control could not be created (CoCreateInstance: error 0x";
  EXPECT_EQ(text.rfind(start, 0), 0u) << text;
  EXPECT_EQ(text.size(), start.size() + 9) << text;
  EXPECT_EQ(text.back(), ')') << text;
  EXPECT_FALSE(windowShown);
  EXPECT_EQ(r.code, 0u);
}

}  // namespace
