// Orvello.exe's native windows, driven through their handles on wine's
// invisible desktop (scripts/test-windows.sh), boxes observed through the
// boxes' seam instead of shown.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "converter/forms/AboutBoxDesign.h"
#include "converter/forms/MainFormDesign.h"
#include "converter/forms/ShowConfigDesign.h"
#include "converter/win32/UAbout.h"
#include "converter/win32/mainform.h"
#include "converter/win32/ushowconfig.h"
#include "converter/forms/windowrules.h"
#include "platform/win32/Boxes.h"
#include "platform/win32/Win32FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/WideNames.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Both sections end up with two entries, which the counts and listings below rely on. B has no
// bytes, so it is an entry with an empty value, not a missing one. NBSP spells its two bytes in
// the two hexadecimal notations: $C2 and 0XA0 are listed by the viewer as 194,160.
const char* const kConfig =
    "[TAGS]\r\n"
    "BR = 13, 10\r\n"
    "B =\r\n"
    "[SYMBOLS]\r\n"
    "AMP = 38\r\n"
    "NBSP = $C2, 0XA0\r\n";

// Every box the windows show, in order.
struct BoxLog {
  // The observer holds this object's address, so a log has to stay where it was built for as long
  // as it is installed; a copied or moved log would not be the one that receives the boxes.
  BoxLog() {
    platform::SetBoxObserver([this](const platform::BoxRecord& r) { boxes.push_back(r); });
  }
  // An empty observer replaces the one above, so a box shown after the test cannot write into a
  // destroyed log.
  ~BoxLog() { platform::SetBoxObserver({}); }
  std::vector<platform::BoxRecord> boxes;
};

// The place of a control in the client coordinates of its parent. GetWindowRect answers in screen
// coordinates; MapWindowPoints then converts the rectangle's two corners in one call, taking the
// RECT as two POINTs. Right and bottom are exclusive edges, so right minus left is the width.
RECT ClientPlace(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int Width(const RECT& r) { return r.right - r.left; }

// The click is sent, not posted: the button's handler has finished when this returns, so a test
// can look at the log, the fields and the files on the next line.
void Press(HWND button) { ::SendMessageA(button, BM_CLICK, 0, 0); }

// Hands `msg` for `target` to the dialog manager of `form`, as the message
// loop does, and handles what that posts.
void Key(HWND form, HWND target, UINT msg, WPARAM key, LPARAM flags = 0) {
  // The point and time of the message are left at zero; the target, the key and its flags are what
  // the tests vary.
  MSG m{target, msg, key, flags, 0, {}};
  // IsDialogMessage dispatches what it accepts, such as Enter for the default button. Dispatching
  // such a message again would deliver it twice, so only a refused one takes the ordinary way.
  if (!::IsDialogMessageA(form, &m)) {
    ::TranslateMessage(&m);
    ::DispatchMessageA(&m);
  }
}

// Gives each test a folder with a good configuration and one source file, empty tables, the real
// file system and a box log. The tables are filled by a form's Create or by LoadINIFile, not here.
class WinWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetWinApplicationTitle(OrvelloTitle);
    WriteFile(dir / "Orvello.INI", kConfig);
    WriteFile(dir / "src.html", "a<br>b &amp; c");
  }
  TempDir dir;
  Tables tables;  // this test's own
  platform::Win32FileSystem fs;
  // Declared last, so it is destroyed first: the observer is gone before the tables and the folder
  // are. It is also installed before SetUp runs, so the log misses no box of the test.
  BoxLog log;
};

// --- The main window -------------------------------------------------------------

TEST_F(WinWindows, MainWindowHasTheDesignedControls) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  EXPECT_EQ(WindowText(form.Handle()), "Orvello converter");
  EXPECT_TRUE(log.boxes.empty());
  // BR and B from kConfig. The tables belong to the test and the form fills them through a
  // reference, which is why they can be checked here.
  EXPECT_EQ(tables.Tags.Count(), 2u) << "FormCreate loaded the configuration";
  RECT client;
  ::GetClientRect(form.Handle(), &client);
  // Sizes are compared through Px because the window is scaled to the resolution of the desktop;
  // the plain numbers are the designed ones.
  EXPECT_EQ(client.right, form.Px(341));
  EXPECT_EQ(client.bottom, form.Px(162));
  const LONG style = ::GetWindowLongA(form.Handle(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME);

  struct Control {
    HWND hwnd;
    const char* text;
    // Left, top, right and bottom, unlike a ControlDesign's place, which ends in width and height.
    // The first field, {8, 24, 265, 45}, is therefore 257 wide.
    RECT place;
  };
  // The order matters: the loop below takes the focusable controls of this list as the expected
  // Tab order. The labels have no WS_TABSTOP and are passed over there, so their position is free.
  const Control controls[] = {
      {form.Label1, "Source file (HTML):", {8, 8, 265, 25}},
      {form.edFileSour, "", {8, 24, 265, 45}},
      {form.BrowseSour, "Browse...", {272, 24, 329, 45}},
      {form.Label2, "Destination file (text):", {8, 56, 265, 73}},
      {form.edFileDest, "", {8, 72, 265, 93}},
      {form.BrowseDest, "Browse...", {272, 72, 329, 93}},
      {form.Start, "&Run", {138, 116, 203, 149}},
      {form.bShowINI, "Show config...", {8, 120, 89, 145}},
      {form.bbAbout, "About...", {272, 120, 329, 145}},
  };
  HWND previous = nullptr;
  for (const Control& c : controls) {
    ASSERT_NE(c.hwnd, nullptr) << c.text;
    EXPECT_EQ(WindowText(c.hwnd), c.text);
    const RECT r = ClientPlace(c.hwnd);
    EXPECT_EQ(r.left, form.Px(c.place.left)) << c.text;
    EXPECT_EQ(r.top, form.Px(c.place.top)) << c.text;
    EXPECT_EQ(r.right, form.Px(c.place.right)) << c.text;
    EXPECT_EQ(r.bottom, form.Px(c.place.bottom)) << c.text;
    // The Tab order: each focusable control follows the one before.
    if ((::GetWindowLongA(c.hwnd, GWL_STYLE) & WS_TABSTOP) != 0) {
      if (previous != nullptr) {
        EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), previous, FALSE), c.hwnd) << c.text;
      }
      previous = c.hwnd;
    }
  }
  // DM_GETDEFID returns the identifier in the low word and a flag in the high word, hence the
  // LOWORD. This is the button that Enter presses.
  EXPECT_EQ(LOWORD(::SendMessageA(form.Handle(), DM_GETDEFID, 0, 0)), ::GetDlgCtrlID(form.Start));
  EXPECT_TRUE(::GetWindowLongA(form.edFileSour, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(WinWindows, WideningStretchesTheFieldsAndKeepsRunCentred) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  // The same number of pixels is added to the outer width and later expected in the client width,
  // since the frame does not grow with the window. The 50 pixels of extra height are there to be
  // refused.
  const int extra = form.Px(100);
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, Width(outer) + extra, outer.bottom - outer.top + 50,
                 SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, form.Px(341) + extra);
  EXPECT_EQ(client.bottom, form.Px(162)) << "the height is fixed";
  // The designed width is 265 - 8 = 257, and a field takes all of the extra width.
  EXPECT_EQ(Width(ClientPlace(form.edFileSour)), form.Px(257) + extra);
  // The designed gap to the right edge is 341 - 329 = 12. It stays the same, so the Browse button
  // moves with the edge while bShowINI, checked next, stays at the left.
  EXPECT_EQ(client.right - ClientPlace(form.BrowseDest).right, form.Px(341 - 329));
  EXPECT_EQ(ClientPlace(form.bShowINI).left, form.Px(8));
  const RECT run = ClientPlace(form.Start);
  // Compared by the middle, with two pixels of tolerance, because halving and scaling whole pixels
  // can round either way.
  EXPECT_NEAR((run.left + run.right) / 2.0, client.right / 2.0, 2.0);
  // Not narrower than designed.
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
  ::GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, form.Px(341));
  EXPECT_EQ(client.bottom, form.Px(162));
}

struct ConfigErrorCase {
  const char* name;
  const char* file;  // nullptr: no file
  const char* shown;
};

// Inherits the fixture's SetUp, so a good configuration is already on disk when the test body
// starts; each case has to overwrite or delete it before the form is created.
class WinWindowsConfig : public WinWindows, public ::testing::WithParamInterface<ConfigErrorCase> {};

TEST_P(WinWindowsConfig, ALoadErrorIsShownAndTheWindowOpensAllTheSame) {
  if (GetParam().file != nullptr)
    WriteFile(dir / "Orvello.INI", GetParam().file);
  else
    std::remove((dir / "Orvello.INI").c_str());
  // Created after the file was changed, because it is Create that reads the configuration.
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  // An ASSERT, since the lines below index the log and would read past its end if no box was
  // shown.
  ASSERT_EQ(log.boxes.size(), 1u);
  EXPECT_EQ(log.boxes[0].kind, platform::BoxRecord::Error);
  EXPECT_EQ(log.boxes[0].caption, "Orvello converter");
  EXPECT_EQ(log.boxes[0].text, GetParam().shown);
  // Still usable: Run reports the request's message.
  Press(form.Start);
  ASSERT_EQ(log.boxes.size(), 2u);
  // Both fields are still empty, so the request stops at the missing source name and does not
  // depend on the tables that failed to load.
  EXPECT_EQ(log.boxes[1].text, "Not specified source file!");
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WinWindowsConfig,
    ::testing::Values(ConfigErrorCase{"Missing", nullptr, ".INI file does not exists!"},
                      ConfigErrorCase{"BadFormat", "BR = 13\r\n", "Invalid format of INI file."}),
    [](const ::testing::TestParamInfo<ConfigErrorCase>& info) { return std::string(info.param.name); });

struct RunCase {
  const char* name;
  std::string source;
  std::string destination;
  std::string box;  // empty: none
};

class WinWindowsRun : public WinWindows, public ::testing::WithParamInterface<RunCase> {};

TEST_P(WinWindowsRun, RunShowsTheRequestsMessageAndKeepsTheFields) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  // An empty name is passed through, so that the cases about an unspecified file really leave the
  // field empty; "nosuch.html" becomes a full path in the folder, where no such file exists.
  auto full = [&](const std::string& name) { return name.empty() || name[0] == ' ' ? name : dir / name; };
  const std::string source = GetParam().source == "same" ? dir / "src.html" : full(GetParam().source);
  const std::string destination = GetParam().destination == "same" ? dir / "src.html" : full(GetParam().destination);
  ::SetWindowTextA(form.edFileSour, source.c_str());
  ::SetWindowTextA(form.edFileDest, destination.c_str());
  Press(form.Start);
  if (GetParam().box.empty()) {
    EXPECT_TRUE(log.boxes.empty());
    // Worked through kConfig: <br> becomes the bytes 13 and 10, &amp; becomes byte 38, and the
    // last line is ended with CR LF although the source has no line end.
    EXPECT_EQ(ReadFile(dir / "out.txt"), "a\r\nb & c\r\n");
  } else {
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].kind, platform::BoxRecord::Message);
    EXPECT_EQ(log.boxes[0].caption, "Orvello converter");
    EXPECT_EQ(log.boxes[0].text, GetParam().box);
  }
  EXPECT_EQ(WindowText(form.edFileSour), source);
  EXPECT_EQ(WindowText(form.edFileDest), destination);
  // Checked in every case, but it matters most for "Same": a request that went ahead there would
  // have written over its own source.
  EXPECT_EQ(ReadFile(dir / "src.html"), "a<br>b &amp; c");
}

// BothEmpty also fixes the order of the checks: with both names missing, the source is the one
// reported. The last argument turns each case's name into the test's name, for which gtest accepts
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, WinWindowsRun,
    ::testing::Values(RunCase{"BothEmpty", "", "", "Not specified source file!"},
                      RunCase{"DestinationEmpty", "src.html", "", "Not specified destination file!"},
                      RunCase{"Same", "same", "same", "Source and destination files must not be same!"},
                      RunCase{"NoSuchSource", "nosuch.html", "out.txt", "Source file does not exists!"},
                      RunCase{"Converts", "src.html", "out.txt", ""}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST_F(WinWindows, BlanksAroundTheNamesAreTrimmedForTheRequestOnly) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  // Two spaces in front and a tab behind, so more than the plain space has to be trimmed. The last
  // check of this test expects the field to keep all of them.
  const std::string source = "  " + (dir / "src.html") + "\t";
  ::SetWindowTextA(form.edFileSour, source.c_str());
  ::SetWindowTextA(form.edFileDest, (" " + (dir / "out.txt") + " ").c_str());
  Press(form.Start);
  EXPECT_TRUE(log.boxes.empty());
  EXPECT_EQ(ReadFile(dir / "out.txt"), "a\r\nb & c\r\n");
  EXPECT_EQ(WindowText(form.edFileSour), source);
}

TEST_F(WinWindows, EnterInAFieldAndAltRPressRun) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  form.Show();
  for (HWND field : {form.edFileSour, form.edFileDest}) {
    ::SetFocus(field);
    Key(form.Handle(), field, WM_KEYDOWN, VK_RETURN);
  }
  // Bit 29 of the flags says that Alt is held, as in a real WM_SYSCHAR. The dialog manager then
  // looks for the control whose caption has the mnemonic R, which is "&Run".
  Key(form.Handle(), form.edFileSour, WM_SYSCHAR, 'r', 1 << 29);
  // One box for Enter in each of the two fields and one for Alt+R. The fields are empty, so every
  // press ends in the same message.
  ASSERT_EQ(log.boxes.size(), 3u);
  for (const auto& box : log.boxes) EXPECT_EQ(box.text, "Not specified source file!");
}

TEST_F(WinWindows, ADroppedFileReplacesTheFieldsText) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  ::SetWindowTextA(form.edFileDest, "typed");
  const std::string name = dir / "dropped.html";
  // A dropped list is a DROPFILES header followed by names that each end in a zero, with one more
  // zero after the last. The two extra bytes are those zeros: memcpy copies the first with the
  // name, and GHND's cleared memory supplies the second.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + name.size() + 2);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  // The offset from the start of the block to the first name, which lies directly behind the
  // header.
  drop->pFiles = sizeof(DROPFILES);
  // The names are bytes, not UTF-16, to match the char string copied below.
  drop->fWide = FALSE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), name.c_str(), name.size() + 1);
  ::GlobalUnlock(memory);
  ::SendMessageA(form.edFileDest, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  EXPECT_EQ(WindowText(form.edFileDest), name);
}

TEST_F(WinWindows, BrowseButtonsUseTheDialogsAsDesigned) {
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  struct Seen {
    DWORD flags = 0;
    std::string filter;
    std::string defaultExt;
    std::string startName;
    DWORD filterIndex = 0;
  };
  std::vector<Seen> seen;
  bool confirm = true;
  std::string answer;
  // Takes the place of the system's dialog: records what the form asked for, then either cancels
  // or answers as a user would. Both dialogs share it and the one list, so the indexes into seen
  // count the presses of both Browse buttons.
  auto fake = [&](OPENFILENAMEA& ofn) {
    Seen s;
    s.flags = ofn.Flags;
    const char* f = ofn.lpstrFilter;
    // The filter is a run of zero-terminated strings, label and pattern in turn, ended by an empty
    // string. Joining them with bars makes it comparable: "Text Files (*.txt)|*.txt|All Files
    // (*.*)|*.*|".
    while (*f != '\0') {
      s.filter += f;
      s.filter += '|';
      f += std::strlen(f) + 1;
    }
    s.defaultExt = ofn.lpstrDefExt != nullptr ? ofn.lpstrDefExt : "";
    // On entry this buffer holds the name the dialog starts with; on a confirmed return it holds
    // the answer, so it must be read before the copy below.
    s.startName = ofn.lpstrFile;
    s.filterIndex = ofn.nFilterIndex;
    seen.push_back(s);
    if (!confirm) return false;
    std::strcpy(ofn.lpstrFile, answer.c_str());
    // Filter indexes start at 1, so this is "All Files", different from the initial 1, to show
    // whether the form remembers the user's choice.
    ofn.nFilterIndex = 2;
    return true;
  };
  form.OpenFileDialog.Run = fake;
  form.SaveFileDialog.Run = fake;

  ::SetWindowTextA(form.edFileSour, "typed");
  // A cancelled dialog must leave the typed text alone.
  confirm = false;
  Press(form.BrowseSour);
  EXPECT_EQ(WindowText(form.edFileSour), "typed");
  confirm = true;
  answer = "C:\\pages\\page.html";
  Press(form.BrowseSour);
  EXPECT_EQ(WindowText(form.edFileSour), answer);
  // Pressed once more only to record what the dialog starts with after a confirmed use: seen[0] is
  // the cancelled press, seen[1] the first confirmed one and seen[2] this one.
  Press(form.BrowseSour);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].filter,
            "HTML Files (*.htm *.html *.shtml *.phtml *.xml *.htt *.mht *.eml)|"
            "*.htm;*.html;*.shtml;*.phtml;*.xml;*.htt;*.mht;*.eml|All Files (*.*)|*.*|");
  const DWORD open = OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOTESTFILECREATE | OFN_ENABLESIZING;
  // Compared as a whole, so an additional flag fails as well as a missing one. OFN_EXPLORER is
  // masked out and may be set or not.
  EXPECT_EQ(seen[0].flags & ~DWORD{OFN_EXPLORER}, open);
  EXPECT_EQ(seen[0].defaultExt, "");
  EXPECT_EQ(seen[0].startName, "") << "not the field's text";
  EXPECT_EQ(seen[0].filterIndex, 1u);
  // The next use starts from what the last one returned.
  EXPECT_EQ(seen[2].startName, answer);
  EXPECT_EQ(seen[2].filterIndex, 2u);

  answer = "C:\\texts\\page.txt";
  Press(form.BrowseDest);
  EXPECT_EQ(WindowText(form.edFileDest), answer);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
  EXPECT_EQ(seen[3].flags & ~DWORD{OFN_EXPLORER},
            DWORD{OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_NOREADONLYRETURN | OFN_ENABLESIZING});
  EXPECT_FALSE(seen[3].flags & OFN_OVERWRITEPROMPT);
  EXPECT_EQ(seen[3].defaultExt, "txt");
}

// The windows as Orvello.exe has them (this test program carries its
// resources): common controls 6, UTF-8 as the code page, the program's icon
// in each window's title bar and in Alt+Tab.
TEST_F(WinWindows, WindowsHaveVisualStylesAndTheProgramsIcon) {
  // Common controls 6 is the side-by-side assembly's comctl32.dll, not the
  // system folder's (under wine 8 DllGetVersion reports major version 5 for both).
  char path[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameA(::GetModuleHandleA("comctl32.dll"), path, sizeof path), 0u);
  std::string lower = path;
  // Through unsigned char because tolower is undefined for negative values, and a path may hold
  // bytes above 127 where char is signed.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos)
      << path;
  // With this code page the functions ending in A take and return UTF-8, which the tests with
  // names in other alphabets depend on.
  EXPECT_EQ(::GetACP(), 65001u);

  TMainForm main(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(main.Create());
  TAboutBox about;
  // The main window is created first because its handle becomes the owner. As locals are destroyed
  // in reverse order, the owned windows also go before it.
  ASSERT_TRUE(about.Create(main.Handle()));
  TfShowConfig config(tables);
  ASSERT_TRUE(config.Create(main.Handle()));
  for (HWND w : {main.Handle(), about.Handle(), config.Handle()}) {
    EXPECT_NE(::SendMessageA(w, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageA(w, WM_GETICON, ICON_SMALL, 0), 0);
  }
  EXPECT_EQ(::GetWindow(about.Handle(), GW_OWNER), main.Handle());
  EXPECT_EQ(::GetWindow(config.Handle(), GW_OWNER), main.Handle());
  EXPECT_EQ(::GetWindow(main.Handle(), GW_OWNER), nullptr);
}

// Names picked in the dialogs come as UTF-8 and reach the file system
// unchanged: letters no ANSI code page has, and a path of over 300
// characters.
TEST_F(WinWindows, NamesPickedInTheDialogsConvert) {
  std::string folder = dir.path().string();
  while (folder.size() < 300) folder += "\\a-folder-with-a-rather-long-name-0123456789";
  // The folder exceeds MAX_PATH, which is 260, so it is made with the test's own helper.
  ASSERT_TRUE(win32_test::MakeFolders(folder));
  const std::string source = dir.path().string() + "\\\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.html";  // 日本語
  // The literal is split before the d because a hexadecimal escape takes every hex digit that
  // follows: "\xB3d" would be read as one number.
  const std::string destination = folder + "\\\xC5\x81\xC3\xB3" "d\xC5\xBA.txt";                 // Łódź
  ASSERT_TRUE(win32_test::WriteNamed(source, "a<br>b &amp; c"));
  TMainForm form(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(form.Create());
  auto pick = [](const std::string& name) {
    // The name is captured by value, since the form keeps this function after pick has returned.
    return [name](OPENFILENAMEA& ofn) {
      // A name that fills the buffer leaves no room for its final zero. It is answered as a
      // cancelled dialog, so the field stays empty and the checks below fail instead of the copy
      // overrunning.
      if (name.size() >= ofn.nMaxFile) return false;
      std::strcpy(ofn.lpstrFile, name.c_str());
      return true;
    };
  };
  form.OpenFileDialog.Run = pick(source);
  form.SaveFileDialog.Run = pick(destination);
  Press(form.BrowseSour);
  Press(form.BrowseDest);
  EXPECT_EQ(WindowText(form.edFileSour), source);
  EXPECT_EQ(WindowText(form.edFileDest), destination);
  Press(form.Start);
  // The streamed text is evaluated only when the check fails, that is, when the log has a first
  // box to read.
  EXPECT_TRUE(log.boxes.empty()) << log.boxes.front().text;
  EXPECT_EQ(win32_test::ReadNamed(destination), "a\r\nb & c\r\n");
}

// What Run does, whatever the window: the hourglass only around the request,
// the box after it.
TEST_F(WinWindows, RunPutsTheHourglassAroundTheRequestOnly) {
  // Stands in for a window, writing down the calls in order so that the cursor changes and the box
  // can be compared as one sequence.
  struct Recorder final : RunFace {
    std::vector<std::string> steps;
    void SetBusy(bool busy) override { steps.push_back(busy ? "busy" : "normal"); }
    void ShowMessage(const std::string& text) override { steps.push_back("box: " + text); }
  };
  Recorder failing;
  StartRun(" ", "out.txt", tables, fs, failing);
  // The blank source is trimmed to nothing and refused. "normal" precedes the box, so the
  // hourglass is not left on while the user reads the message.
  EXPECT_EQ(failing.steps, (std::vector<std::string>{"busy", "normal", "box: Not specified source file!"}));
  Recorder converting;
  // No form is created in this test, so the tables have to be loaded here before a conversion can
  // use them.
  LoadINIFile(dir / "Orvello.INI", tables, fs);
  StartRun(dir / "src.html", dir / "out.txt", tables, fs, converting);
  EXPECT_EQ(converting.steps, (std::vector<std::string>{"busy", "normal"}));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "a\r\nb & c\r\n");
}

// --- Windows built from their descriptions ---------------------------------------

// The window is made from its description: a caption and a place changed
// there are the window's.
TEST_F(WinWindows, AChangedDescriptionChangesTheWindow) {
  platform::FormDesign design = MainFormDesign();
  // Points into this design, which is the test's own object; changing it does not reach the
  // MainFormDesign() asked for again below.
  platform::ControlDesign* start = design.Find("Start");
  ASSERT_NE(start, nullptr);
  start->caption = "&Go";
  start->place = {20, 30, 70, 40};
  platform::TWinForm form;
  ASSERT_TRUE(form.Build(design));
  HWND button = form.Control("Start");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(WindowText(button), "&Go");
  const RECT r = ClientPlace(button);
  EXPECT_EQ(r.left, form.Px(20));
  EXPECT_EQ(r.top, form.Px(30));
  // Left and width are scaled separately and then added. Scaling 20 + 70 in one step could round
  // to a different pixel.
  EXPECT_EQ(r.right, form.Px(20) + form.Px(70));
  EXPECT_EQ(r.bottom, form.Px(30) + form.Px(40));
  EXPECT_EQ(form.DefaultButton(), button);
  // The unchanged description keeps the designed button.
  platform::TWinForm designed;
  ASSERT_TRUE(designed.Build(MainFormDesign()));
  EXPECT_EQ(WindowText(designed.Control("Start")), "&Run");
  EXPECT_EQ(ClientPlace(designed.Control("Start")).left, form.Px(138));
}

// Every control of a built window has the caption and place of its
// description (a panel's controls are placed in the panel); Tab visits them
// in the described order.
// As built, and after the system said the resolution changed (the window
// moved to a monitor of another dpi): every control where the design says at
// the new resolution, with fonts of the new height.
TEST_F(WinWindows, WindowsMatchTheirDescriptions) {
  for (const bool dpiChanged : {false, true})
  for (const platform::FormDesign& design : {MainFormDesign(), ShowConfigDesign(), AboutBoxDesign()}) {
    SCOPED_TRACE(design.name + (dpiChanged ? " after WM_DPICHANGED" : ""));
    platform::TWinForm form;
    ASSERT_TRUE(form.Build(design));
    if (dpiChanged) {
      // Picks a resolution the window does not have yet, so the message brings a real change: from
      // 96 to 144, from anything else to 96. A client width of 338 then goes to 338 * 1.5 = 507.
      const int dpi = form.Dpi() == 96 ? 144 : 96;
      const platform::Size client = platform::DesignClientSize(design);
      RECT suggested{0, 0, platform::ScaledPixels(client.width, dpi / 96.0),
                     platform::ScaledPixels(client.height, dpi / 96.0)};
      // With the window's frame, as the system suggests it (wine draws the
      // frame the same at every resolution; Windows scales it, and suggests
      // a rectangle with the frame it will have).
      RECT before, inner;
      ::GetWindowRect(form.Handle(), &before);
      ::GetClientRect(form.Handle(), &inner);
      // A client rectangle starts at zero, so its right edge is its width, and the difference from
      // the outer width is what the frame takes.
      suggested.right += (before.right - before.left) - inner.right;
      suggested.bottom += (before.bottom - before.top) - inner.bottom;
      ::OffsetRect(&suggested, 100 - suggested.left, 50 - suggested.top);
      ::SendMessageA(form.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
      // Everything below is computed with the form's Px, so the new resolution must be in force
      // first.
      ASSERT_EQ(form.Dpi(), dpi);
      RECT outer;
      ::GetWindowRect(form.Handle(), &outer);
      EXPECT_TRUE(::EqualRect(&outer, &suggested)) << "the rectangle the system suggested";
    }
    EXPECT_EQ(WindowText(form.Handle()), design.caption);
    for (const platform::ControlDesign& c : design.controls) {
      SCOPED_TRACE(c.name);
      HWND control = form.Control(c.name);
      ASSERT_NE(control, nullptr);
      if (c.kind != platform::ControlKind::Panel && c.kind != platform::ControlKind::Picture) {
        // A control without a face of its own is described as using the form's font.
        const platform::FontDesign& font = c.font.face.empty() ? design.font : c.font;
        LOGFONTA info{};
        ::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)), sizeof info, &info);
        // A negative height asks for the height of the characters without internal leading. Points
        // are 1/72 inch: 8 points at 96 dpi give 8 * 96 / 72 = 10.67, rounded to 11, so lfHeight
        // is -11; at 144 dpi it is -16.
        EXPECT_EQ(info.lfHeight, font.points > 0 ? -::MulDiv(font.points, form.Dpi(), 72) : -form.Px(font.pixels));
      }
      if (c.kind == platform::ControlKind::Label || c.kind == platform::ControlKind::Button) {
        EXPECT_EQ(WindowText(control), c.caption);
      }
      RECT r = ClientPlace(control);
      if (!c.parent.empty()) {
        // The design places such a control from its panel's corner. Subtracting that corner works
        // because both rectangles are measured in the same window's coordinates.
        const RECT panel = ClientPlace(form.Control(c.parent));
        ::OffsetRect(&r, -panel.left, -panel.top);
      }
      EXPECT_EQ(r.left, form.Px(c.place.left));
      EXPECT_EQ(r.top, form.Px(c.place.top));
      if (c.autoSize) {
        // Sized to its caption in its font.
        HDC dc = ::GetDC(control);
        // The control's own font has to be selected, otherwise the text would be measured in the
        // device context's default one. The old font is put back before the context is released.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(control, dc);
        EXPECT_EQ(r.right - r.left, extent.cx);
        EXPECT_EQ(r.bottom - r.top, extent.cy);
      } else {
        EXPECT_EQ(r.right - r.left, form.Px(c.place.width));
        EXPECT_EQ(r.bottom - r.top, form.Px(c.place.height));
      }
    }
    HWND previous = nullptr;
    for (const std::string& name : design.TabOrder()) {
      HWND control = form.Control(name);
      EXPECT_TRUE(::GetWindowLongA(control, GWL_STYLE) & WS_TABSTOP) << name;
      if (previous != nullptr) {
        EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), previous, FALSE), control) << name;
      }
      previous = control;
    }
  }
}

// --- The configuration viewer -------------------------------------------------------

TEST_F(WinWindows, ViewerListsEitherTableAndClosesWithEsc) {
  // Needed for its Create, which loads the tables that the viewer lists, and later for its button
  // that opens the viewer.
  TMainForm main(dir / "Orvello.INI", tables, fs);
  ASSERT_TRUE(main.Create());
  TfShowConfig viewer(tables);
  ASSERT_TRUE(viewer.Create());
  EXPECT_EQ(WindowText(viewer.Handle()), "Show Configuration");
  EXPECT_EQ(WindowText(viewer.mmConfig), "");
  EXPECT_EQ(::GetWindowLongA(viewer.mmConfig, GWL_STYLE) & (ES_READONLY | WS_HSCROLL | WS_VSCROLL),
            ES_READONLY | WS_HSCROLL | WS_VSCROLL);
  Press(viewer.bTags);
  // Pressed twice to show that the list is replaced and not appended to.
  Press(viewer.bTags);
  EXPECT_EQ(WindowText(viewer.mmConfig), "BR = 13,10\r\nB = ");
  Press(viewer.bSymbols);
  EXPECT_EQ(WindowText(viewer.mmConfig), "AMP = 38\r\nNBSP = 194,160");
  EXPECT_EQ(viewer.CancelButton(), viewer.bClose);

  // Opened from the main window, modally; Esc closes it and the list stays.
  fShowConfig = &viewer;
  ::PostMessageA(viewer.Handle(), WM_COMMAND, IDCANCEL, 0);
  // The press does not return until the viewer is closed, because the modal loop runs inside it.
  // That is why the closing command was posted beforehand: the loop finds it in the queue. The
  // main window reaches the viewer through fShowConfig, which points to this local one for the
  // duration of the call.
  Press(main.bShowINI);
  fShowConfig = nullptr;
  EXPECT_FALSE(::IsWindowVisible(viewer.Handle()));
  // A modal window disables the one it was opened from, so the main window must be usable again
  // afterwards.
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
  EXPECT_EQ(WindowText(viewer.mmConfig), "AMP = 38\r\nNBSP = 194,160");
  // The close box, through bClose.
  ::PostMessageA(viewer.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(viewer.ShowModal(), platform::mrCancel);
  EXPECT_TRUE(log.boxes.empty());
}

TEST(WinConfigListing, ListsNamesAndDecimalBytes) {
  INIArray table;
  table.Add({"BR", "\r\n"});
  // Built with a count because the literal "\0" would convert to an empty string and test the
  // EMPTY case instead.
  table.Add({"NUL", std::string(1, '\0')});
  table.Add({"", " "});
  table.Add({"EMPTY", ""});
  table.Add({"BR", "\xFF"});
  // The entries keep their order, a repeated name is listed again and an empty name still gets its
  // " = ". The byte 0xFF must come out as 255, not as the -1 of a signed char.
  EXPECT_EQ(ConfigListing(table), (std::vector<std::string>{"BR = 13,10", "NUL = 0", " = 32", "EMPTY = ", "BR = 255"}));
}

// --- The About box ------------------------------------------------------------------

TEST_F(WinWindows, AboutBoxShowsItsTextsAndOpensTheHomePage) {
  TAboutBox about;
  ASSERT_TRUE(about.Create());
  EXPECT_EQ(WindowText(about.Handle()), "About");
  EXPECT_EQ(WindowText(about.ProductName), "Product Name");
  EXPECT_EQ(WindowText(about.Version), "Version");
  EXPECT_EQ(WindowText(about.Copyright), "Copyright:");
  EXPECT_EQ(WindowText(about.Label1), "Orvello");
  EXPECT_EQ(WindowText(about.Label2), "2.1.2 release");
  EXPECT_EQ(WindowText(about.lbMainURL), kHomePageText);
  std::string info;
  // Lines are joined with CR LF between them and none after the last, as the edit control returns
  // them.
  for (const std::string& line : AboutInfoLines()) info += (info.empty() ? "" : "\r\n") + line;
  EXPECT_EQ(WindowText(about.mmInfo), info);
  EXPECT_EQ(AboutInfoLines().size(), 9u);
  EXPECT_EQ(AboutInfoLines()[0], "This is a freeware program that converts ");
  EXPECT_EQ(AboutInfoLines()[4], kHomePageText);
  RECT client;
  ::GetClientRect(about.Handle(), &client);
  EXPECT_EQ(client.right, about.Px(338));
  EXPECT_EQ(client.bottom, about.Px(323));

  std::vector<std::string> opened;
  // Replaces the opening of the address, so the click is recorded and no browser is started.
  about.ShellOpen = [&](const std::string& address) { opened.push_back(address); };
  ::SendMessageA(about.Handle(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(about.lbMainURL), STN_CLICKED),
                 reinterpret_cast<LPARAM>(about.lbMainURL));
  EXPECT_EQ(opened, std::vector<std::string>{kHomePageText});

  // Enter and Esc in the information text close the box with OK.
  for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
    ::PostMessageA(about.mmInfo, WM_KEYDOWN, key, 0);
    // The key waits in the queue until the modal loop takes it, so it must be posted before this
    // call. Esc also gives mrOk here, whereas closing the configuration viewer gives mrCancel.
    EXPECT_EQ(about.ShowModal(), platform::mrOk) << key;
  }
  ::PostMessageA(about.Handle(), WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(about.ShowModal(), platform::mrOk);
  EXPECT_TRUE(log.boxes.empty());
}

}  // namespace
