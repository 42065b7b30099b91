// How Orvello.exe's windows look when they open, on wine's invisible desktop
// with wine's own fonts: every caption fits its control, and the About box
// shows its text from the top with nothing selected.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "converter/core/INIFile.h"
#include "converter/win32/UAbout.h"
#include "converter/win32/mainform.h"
#include "converter/win32/ushowconfig.h"
#include "platform/BoxText.h"
#include "platform/win32/Win32FileSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/win32/CaptionsFit.h"

namespace {

// Handles what is queued for the thread, as the message loop would.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

TEST(OrvelloFaces, WinesOwnFontsAreThere) {
  // The windows' faces; without them the checks below measure stand-ins.
  for (const char* face : {"MS Sans Serif", "Tahoma", "Marlett"}) {
    EXPECT_TRUE(caption_testing::HasFont(face)) << face << ": link /usr/share/wine/fonts into the prefix";
  }
}

TEST(OrvelloFaces, EveryCaptionFits) {
  testing_support::TempDir dir;
  platform::Win32FileSystem fs;
  Tables tables;
  TMainForm main(dir / "Orvello.INI", tables, fs);
  platform::SetBoxObserver([](const platform::BoxRecord&) {});  // the missing file's box
  ASSERT_TRUE(main.Create());
  platform::SetBoxObserver({});
  SCOPED_TRACE("main window");
  caption_testing::ExpectCaptionsFit(main.Handle());
  TfShowConfig config(tables);
  ASSERT_TRUE(config.Create());
  {
    SCOPED_TRACE("configuration viewer");
    caption_testing::ExpectCaptionsFit(config.Handle());
  }
  TAboutBox about;
  ASSERT_TRUE(about.Create());
  {
    SCOPED_TRACE("About box");
    caption_testing::ExpectCaptionsFit(about.Handle());
  }
}

TEST(OrvelloFaces, TheAboutBoxOpensWithItsTextFromTheTopNothingSelected) {
  TAboutBox about;
  ASSERT_TRUE(about.Create());
  about.Show();
  ::SetForegroundWindow(about.Handle());
  Pump();
  EXPECT_EQ(::GetFocus(), about.mmInfo) << "the text box takes the focus first";
  DWORD start = 1, end = 1;
  ::SendMessageA(about.mmInfo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 0u) << "nothing selected";
  EXPECT_EQ(::SendMessageA(about.mmInfo, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "shown from its first line";
  // Nor when the focus comes back with Tab.
  ::SetFocus(about.OKButton);
  MSG tab{about.OKButton, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  ::IsDialogMessageA(about.Handle(), &tab);
  EXPECT_EQ(::GetFocus(), about.mmInfo);
  ::SendMessageA(about.mmInfo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end - start, 0u);
  EXPECT_EQ(::SendMessageA(about.mmInfo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

}  // namespace
