// Orvello.exe run as a user runs it on a desktop (wine's invisible one, see
// scripts/test-windows.sh): its real message boxes and its window, found
// through their handles, read and closed by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "converter/program/program.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/RunProgram.h"
#include "tests/support/win32/WideNames.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using win32_test::Result;
using win32_test::RunProgram;

// The static control that holds a message box's text.
constexpr int kBoxTextId = 0xFFFF;

// True when `box` shows an icon: a visible static control holding one.
bool ShowsIcon(HWND box) {
  bool icon = false;
  ::EnumChildWindows(
      box,
      [](HWND child, LPARAM p) -> BOOL {
        if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ::IsWindowVisible(child) &&
            ::SendMessageA(child, STM_GETICON, 0, 0) != 0)
          *reinterpret_cast<bool*>(p) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

std::string Text(HWND window) {
  char buf[4096] = {};
  ::GetWindowTextA(window, buf, sizeof buf);
  return buf;
}

struct Search {
  DWORD pid;
  std::string caption;
  bool box;
  HWND found = nullptr;
};

// A top-level dialog window of process `pid` captioned `caption`: a message
// box (it has the text control) or a form (it has not). Waits for it to
// appear (at most `timeoutMs`); nullptr when the process ends first.
HWND WaitForWindow(const PROCESS_INFORMATION& pi, const std::string& caption, bool box, DWORD timeoutMs = INFINITE) {
  Search s{pi.dwProcessId, caption, box};
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    if (timeoutMs != INFINITE && ::GetTickCount64() > deadline) return nullptr;
    ::EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(w, &pid);
          char cls[64] = {};
          ::GetClassNameA(w, cls, sizeof cls);
          if (pid != s->pid || std::string(cls) != "#32770" || !::IsWindowVisible(w) || Text(w) != s->caption)
            return TRUE;
          if ((::GetDlgItem(w, kBoxTextId) != nullptr) != s->box) return TRUE;
          s->found = w;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&s));
    if (s.found != nullptr) return s.found;
    if (::WaitForSingleObject(pi.hProcess, 50) == WAIT_OBJECT_0) return nullptr;
  }
}

struct Box {
  std::string text;
  bool icon = false;
  bool found = false;
  HWND owner = nullptr;  // GetWindow(box, GW_OWNER)
};

// Reads the box and presses its OK button.
Box CloseBox(const PROCESS_INFORMATION& pi, const std::string& caption, DWORD timeoutMs = INFINITE) {
  Box b;
  HWND box = WaitForWindow(pi, caption, true, timeoutMs);
  if (box == nullptr) return b;
  b.found = true;
  b.text = Text(::GetDlgItem(box, kBoxTextId));
  b.icon = ShowsIcon(box);
  b.owner = ::GetWindow(box, GW_OWNER);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  return b;
}

class WinDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin);
    ASSERT_TRUE(::CopyFileA(ORVELLO_EXE, exe.c_str(), FALSE)) << ORVELLO_EXE;
    WriteFile(bin + "\\Orvello.INI", "[TAGS]\r\nBR = 13, 10\r\n[SYMBOLS]\r\nAMP = 38\r\n");
    WriteFile(work / "src.html", "a<br>b &amp; c");
  }

  Result Run(const std::string& arguments, const std::function<void(const PROCESS_INFORMATION&)>& user) {
    return RunProgram(exe, "\"" + exe + "\" " + arguments, work.path().string(), user);
  }

  TempDir root;
  const std::string bin = root / "bin";
  const std::string exe = bin + "\\Orvello.exe";
  TempDir work;
};

TEST_F(WinDesktop, TheRequestsMessageIsABoxCaptionedWithTheProgramsName) {
  Box box;
  Result r = Run("nosuch.html out.txt", [&](const PROCESS_INFORMATION& pi) { box = CloseBox(pi, "Orvello"); });
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, "Source file does not exists!");
  EXPECT_FALSE(box.icon);
  EXPECT_EQ(box.owner, nullptr) << "no window to own it on the command line";
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "") << "shown in the box, not on standard error";
}

TEST_F(WinDesktop, TheHelpIsABox) {
  Box box;
  Result r = Run("one", [&](const PROCESS_INFORMATION& pi) { box = CloseBox(pi, "Orvello"); });
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text, orvello::HelpText());
  EXPECT_EQ(r.code, 0u);
}

TEST_F(WinDesktop, AConfigurationErrorIsTheApplicationErrorBox) {
  fs::remove(bin + "\\Orvello.INI");
  Box box;
  Result r = Run("src.html out.txt", [&](const PROCESS_INFORMATION& pi) { box = CloseBox(pi, "Application Error"); });
  ASSERT_TRUE(box.found);
  EXPECT_EQ(box.text.rfind("Exception ENotValid in module Orvello.exe at INIFile.cpp:", 0), 0u) << box.text;
  EXPECT_EQ(box.text.substr(box.text.find('\n')), "\n.INI file does not exists!.");
  EXPECT_TRUE(box.icon);
  EXPECT_EQ(r.code, 1u);
  EXPECT_FALSE(fs::exists(work / "out.txt"));
}

// The window road: fill in the fields, press Run, read the box, close it.
TEST_F(WinDesktop, TheWindowConvertsAndReportsThroughItsHandles) {
  Box failure;
  bool converted = false, activeAgain = false;
  HWND main = nullptr;
  Result r = Run("", [&](const PROCESS_INFORMATION& pi) {
    main = WaitForWindow(pi, "Orvello converter", false);
    ASSERT_NE(main, nullptr);
    HWND source = ::FindWindowExA(main, nullptr, "Edit", nullptr);
    HWND destination = ::FindWindowExA(main, source, "Edit", nullptr);
    HWND run = ::FindWindowExA(main, nullptr, "Button", "&Run");
    ASSERT_NE(destination, nullptr);
    ASSERT_NE(run, nullptr);
    ::SendMessageA(source, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("nosuch.html"));
    ::SendMessageA(destination, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("out.txt"));
    ::PostMessageA(run, BM_CLICK, 0, 0);
    failure = CloseBox(pi, "Orvello converter");
    // Once the box is closed, the window that it belonged to is active again.
    for (int i = 0; i < 100 && (::GetForegroundWindow() != main || !::IsWindowEnabled(main)); ++i) ::Sleep(20);
    activeAgain = ::GetForegroundWindow() == main && ::IsWindowEnabled(main);
    ::SendMessageA(source, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("src.html"));
    // Run converts; nothing is shown. The click is sent, so it has ended
    // when SendMessage returns.
    ::SendMessageA(run, BM_CLICK, 0, 0);
    converted = ReadFile(work / "out.txt") == "a\r\nb & c\r\n";
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  });
  ASSERT_TRUE(failure.found);
  EXPECT_EQ(failure.text, "Source file does not exists!");
  EXPECT_FALSE(failure.icon);
  EXPECT_EQ(failure.owner, main) << "owned by the main window: no taskbar button of its own";
  EXPECT_TRUE(activeAgain);
  EXPECT_TRUE(converted);
  EXPECT_EQ(r.code, 0u);
  EXPECT_EQ(r.err, "");
}

// The About box and the configuration viewer belong to the main window:
// owned by it (so no taskbar button of their own), modal to it, and it is
// active again once they close.
TEST_F(WinDesktop, TheDialogsAreOwnedByTheMainWindow) {
  struct Dialog {
    const char* button;
    const char* caption;
    HWND owner = nullptr;
    bool mainDisabled = false;
    bool appWindow = true;
    bool activeAgain = false;
  } dialogs[] = {{"About...", "About"}, {"Show config...", "Show Configuration"}};
  HWND main = nullptr;
  Result r = Run("", [&](const PROCESS_INFORMATION& pi) {
    main = WaitForWindow(pi, "Orvello converter", false);
    ASSERT_NE(main, nullptr);
    for (Dialog& d : dialogs) {
      HWND button = ::FindWindowExA(main, nullptr, "Button", d.button);
      ASSERT_NE(button, nullptr) << d.button;
      ::PostMessageA(button, BM_CLICK, 0, 0);
      HWND dialog = WaitForWindow(pi, d.caption, false);
      ASSERT_NE(dialog, nullptr) << d.caption;
      d.owner = ::GetWindow(dialog, GW_OWNER);
      d.mainDisabled = !::IsWindowEnabled(main);
      d.appWindow = (::GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0;
      ::PostMessageA(dialog, WM_CLOSE, 0, 0);
      for (int i = 0; i < 100 && (::GetForegroundWindow() != main || !::IsWindowEnabled(main)); ++i) ::Sleep(20);
      d.activeAgain = ::GetForegroundWindow() == main && ::IsWindowEnabled(main);
    }
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  });
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.caption);
    EXPECT_EQ(d.owner, main);
    EXPECT_TRUE(d.mainDisabled) << "modal to the main window";
    EXPECT_FALSE(d.appWindow);
    EXPECT_TRUE(d.activeAgain);
  }
  EXPECT_EQ(r.code, 0u);
}

// Names the system's ANSI code page cannot spell, typed into the fields (as
// wide text, as the keyboard gives it), and a path of over 300 characters.
TEST_F(WinDesktop, TheWindowConvertsFilesOfAnyNameAndLength) {
  std::string folder = work.path().string();
  while (folder.size() < 300) folder += "\\a-folder-with-a-rather-long-name-0123456789";
  ASSERT_TRUE(win32_test::MakeFolders(folder));
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.html", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA.html", "\xC5\x81\xC3\xB3" "d\xC5\xBA.txt"},
      {folder + "\\\xC5\x81\xC3\xB3" "d\xC5\xBA.html", folder + "\\\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},
  };
  auto full = [&](const std::string& name) { return name.size() > 2 && name[1] == ':' ? name : work.path().string() + "\\" + name; };
  for (const auto& [source, destination] : pairs) ASSERT_TRUE(win32_test::WriteNamed(full(source), "a<br>b &amp; c"));
  std::vector<Box> boxes;
  Result r = Run("", [&](const PROCESS_INFORMATION& pi) {
    HWND main = WaitForWindow(pi, "Orvello converter", false);
    ASSERT_NE(main, nullptr);
    HWND sourceField = ::FindWindowExA(main, nullptr, "Edit", nullptr);
    HWND destinationField = ::FindWindowExA(main, sourceField, "Edit", nullptr);
    HWND run = ::FindWindowExA(main, nullptr, "Button", "&Run");
    ASSERT_NE(run, nullptr);
    for (const auto& [source, destination] : pairs) {
      ::SendMessageW(sourceField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(win32_test::detail::Wide(source).c_str()));
      ::SendMessageW(destinationField, WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(win32_test::detail::Wide(destination).c_str()));
      // A box would say what failed; a conversion shows none.
      ::PostMessageA(run, BM_CLICK, 0, 0);
      Box box = CloseBox(pi, "Orvello converter", 1000);
      if (box.found) boxes.push_back(box);
    }
    ::PostMessageA(main, WM_CLOSE, 0, 0);
  });
  for (const Box& b : boxes) ADD_FAILURE() << "box: " << b.text;
  for (const auto& [source, destination] : pairs) {
    SCOPED_TRACE(destination);
    EXPECT_EQ(win32_test::ReadNamed(full(destination)), "a\r\nb & c\r\n");
  }
  EXPECT_EQ(r.code, 0u);
}

TEST_F(WinDesktop, TheWindowShowsALoadErrorThenOpens) {
  fs::remove(bin + "\\Orvello.INI");
  Box error;
  bool opened = false;
  Result r = Run("", [&](const PROCESS_INFORMATION& pi) {
    error = CloseBox(pi, "Orvello converter");
    HWND main = WaitForWindow(pi, "Orvello converter", false);
    opened = main != nullptr;
    if (opened) ::PostMessageA(main, WM_CLOSE, 0, 0);
  });
  ASSERT_TRUE(error.found);
  EXPECT_EQ(error.text, ".INI file does not exists!");
  EXPECT_TRUE(error.icon);
  EXPECT_EQ(error.owner, nullptr) << "shown before any window: its own taskbar button, so it can be found";
  EXPECT_TRUE(opened);
  EXPECT_EQ(r.code, 0u);
}

}  // namespace
