// Brisvane.exe's window, driven through its handles on wine's invisible
// desktop (scripts/test-windows.sh): its controls and texts, the load, the
// category filter and the page paths handed to the browser (a recording one;
// once, the system's WebBrowser control itself).
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/win32/Boxes.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/TCppWebBrowser.h"
#include "tests/support/TempDir.h"
#include "viewer/lists/lists.h"
#include "viewer/win32/Unit1.h"
#include "tests/support/win32/BrowserEvents.h"
#include "tests/support/win32/CaptionsFit.h"
#include "tests/viewer/win32/RecordingBrowser.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

constexpr char kCaption[] = "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel";

// Up to 511 characters are read. The buffer starts zeroed, so a window without text, or a call
// that fails, gives an empty string.
std::string Text(HWND window) {
  char buf[512] = {};
  ::GetWindowTextA(window, buf, sizeof buf);
  return buf;
}

// The name as the class was registered, so comparisons with it are case-sensitive: "ListBox",
// "ComboBox", "Static", and "#32770" for a dialog. A failed call gives an empty string.
std::string ClassOf(HWND window) {
  char buf[64] = {};
  ::GetClassNameA(window, buf, sizeof buf);
  return buf;
}

// A control's rectangle in its parent's client coordinates, the terms the design places are given
// in. GetWindowRect answers in screen coordinates; mapping from the null window converts both
// corners at once, since a RECT is laid out as two POINTs.
RECT ClientPlace(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // LB_GETTEXTLEN leaves out the closing null while LB_GETTEXT writes one. It lands on the
    // string's own terminator, so the row keeps exactly its text length and compares equal to a
    // plain literal.
    std::string row(static_cast<std::size_t>(::SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
    ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(row.data()));
    rows.push_back(row);
  }
  return rows;
}

// Reads the drop-down list's rows, not the edit field, whose text comes from Text(). The length
// and the closing null work as in ListRows.
std::vector<std::string> ComboRows(HWND combo) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string row(static_cast<std::size_t>(::SendMessageA(combo, CB_GETLBTEXTLEN, i, 0)), '\0');
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(row.data()));
    rows.push_back(row);
  }
  return rows;
}

// The face and pixel height of a control's font.
struct FontInfo {
  std::string face;
  LONG height;
};
// WM_GETFONT hands over the control's own font, which is only looked at here and must not be
// deleted. lfHeight is negative when it gives the character height, so the sign is dropped: -11
// and 11 both read as 11. A control that was never given a font yields a null handle, hence an
// empty face and height 0.
FontInfo FontOf(HWND control) {
  LOGFONTA font{};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return {font.lfFaceName, font.lfHeight < 0 ? -font.lfHeight : font.lfHeight};
}

// The colour of the brush the window paints a static control's background
// with.
// The text colour the form sets for a static control's drawing.
COLORREF TextColourOf(HWND form, HWND control) {
  // Sends the form the message a static control sends before it paints, so the colour can be read
  // without drawing anything. The form's answer is left in the device context, and must be read
  // before the context is released.
  HDC dc = ::GetDC(control);
  ::SendMessageA(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  const COLORREF colour = ::GetTextColor(dc);
  ::ReleaseDC(control, dc);
  return colour;
}

COLORREF BackgroundOf(HWND form, HWND control) {
  HDC dc = ::GetDC(control);
  // The reply to WM_CTLCOLORSTATIC is the brush for the background. It stays the window's
  // property, so only its description is fetched; for a solid brush lbColor is the colour itself.
  const auto brush = reinterpret_cast<HBRUSH>(
      ::SendMessageA(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  LOGBRUSH info{};
  ::GetObjectA(brush, sizeof info, &info);
  ::ReleaseDC(control, dc);
  return info.lbColor;
}

// The user's acts, as the controls report them to the window.
void Notify(HWND form, HWND control, WORD code) {
  ::SendMessageA(form, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}
// LB_SETCURSEL moves the selection without telling the parent, so the LBN_SELCHANGE a user's click
// would cause is sent by hand. Without it the form would never react to the new row.
void SelectRow(HWND form, HWND list, int row) {
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Notify(form, list, LBN_SELCHANGE);
}
// CB_SETCURSEL is silent in the same way, so CBN_SELCHANGE follows by hand. The selection has to
// be set first, because the form can look it up while it handles the notification.
void ChooseCategory(HWND form, HWND combo, int row) {
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  Notify(form, combo, CBN_SELCHANGE);
}
// BM_CLICK makes the button notify its parent itself, and SendMessage returns after the click has
// been handled, so results can be checked on the next line.
void Press(HWND button) { ::SendMessageA(button, BM_CLICK, 0, 0); }

// Hands a key to the window as the program's message loop does: the windows
// around the target, the dialog manager, then the control.
void Key(HWND form, HWND target, WPARAM key) {
  for (UINT msg : {WM_KEYDOWN, WM_KEYUP}) {
    // The last-but-two value is the key's lParam: a repeat count of 1 for the press, and for the
    // release also bits 30 and 31, which mark a key that was down and is now going up.
    MSG m{target, msg, key, msg == WM_KEYUP ? 0xC0000001 : 1, 0, {}};
    platform::HandleFormMessage(form, m);
  }
}

// Every box the window shows, in order (none is expected).
struct BoxLog {
  // Registers an observer that holds this object's address. The destructor replaces it with an
  // empty one, so no box shown after a test can reach a log that is gone.
  BoxLog() {
    platform::SetBoxObserver([this](const platform::BoxRecord& r) { boxes.push_back(r); });
  }
  ~BoxLog() { platform::SetBoxObserver({}); }
  std::vector<platform::BoxRecord> boxes;
};

// Works in a temporary folder made the current directory, with fresh tables.
class ViewerWindow : public ::testing::Test {
 protected:
  // The item tables are globals shared by every test in the process, so they are cleared before
  // and after each one. The list files are named without a folder, which is why the current
  // directory is moved to the temporary one; the old one is kept for TearDown.
  void SetUp() override {
    ResetItemTables();
    char previous[MAX_PATH];
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    previous_ = previous;
    ASSERT_TRUE(::SetCurrentDirectoryA(dir.path().string().c_str()));
  }
  // Windows does not remove a folder that is a process's current directory, so the old one is
  // restored here, before the fixture's destructor lets go of the temporary folder.
  void TearDown() override {
    ::SetCurrentDirectoryA(previous_.c_str());
    ResetItemTables();
  }

  // Writes both list files into the current directory. Call it before the Load button is pressed,
  // as that press is what reads them.
  void WriteLists(const std::string& menu, const std::string& dropDown) {
    WriteFile(dir / "menu_items.txt", menu);
    WriteFile(dir / "drop_down_items.txt", dropDown);
  }

  TempDir dir;
  BoxLog log;
  // Set by RecordingBrowserFactory while the form is being constructed. The form owns the browser,
  // so this pointer is good only as long as the form lives.
  RecordingBrowser* browser = nullptr;
  std::string previous_;
};

// --- The window as it opens ---------------------------------------------------------

TEST_F(ViewerWindow, OpensAtItsPlaceWithTheDesignedBorder) {
  TForm1 form(RecordingBrowserFactory(&browser));
  EXPECT_EQ(Text(form.Handle()), kCaption);
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  // At its place, as far as the work area of the screen allows (wine's
  // invisible screen is 1024 x 768: at 144 dpi the window is too big).
  RECT work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The expected place is the design rectangle (left, top, width, height) in device pixels, fitted
  // into the work area, whose right and bottom edges are first turned into a width and height. At
  // 144 dpi the design height of 576 becomes 864, more than a screen of 768 holds.
  const platform::Rect place = platform::FitIntoArea({form.Px(244), form.Px(113), form.Px(741), form.Px(576)},
                                                     {work.left, work.top, work.right - work.left, work.bottom - work.top});
  EXPECT_EQ(outer.left, place.left);
  EXPECT_EQ(outer.top, place.top);
  EXPECT_EQ(outer.right - outer.left, place.width);
  EXPECT_EQ(outer.bottom - outer.top, place.height);
  const LONG style = ::GetWindowLongA(form.Handle(), GWL_STYLE);
  // Compared with the whole part, not just tested for nonzero: WS_CAPTION is made of two bits, one
  // of them WS_BORDER, so a window with a mere border would otherwise pass.
  for (LONG part : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX, WS_MAXIMIZEBOX})
    EXPECT_EQ(style & part, part) << std::hex << part;
  // Shown where it was put, not centred.
  form.Show();
  RECT shown;
  ::GetWindowRect(form.Handle(), &shown);
  EXPECT_TRUE(::EqualRect(&shown, &outer));
  EXPECT_TRUE(log.boxes.empty());
}

// Moved to a monitor of another resolution: the window takes the suggested
// rectangle, its controls and fonts follow the design at the new resolution.
TEST_F(ViewerWindow, FollowsAChangeOfResolution) {
  TForm1 form(RecordingBrowserFactory(&browser));
  // Picks a resolution the form does not have yet, so that the message is a real change. From 96
  // it goes to 120, a scale of 1.25, where the design height of 576 becomes 720; from anything
  // else it goes to 96, the design size itself.
  const int dpi = form.Dpi() == 96 ? 120 : 96;
  const double scale = dpi / 96.0;
  RECT suggested{10, 10, 10 + platform::ScaledPixels(741, scale), 10 + platform::ScaledPixels(576, scale)};
  ::SendMessageA(form.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  // Fatal on failure, since the checks below take their expected values from Px, which has to work
  // at the new resolution by now.
  ASSERT_EQ(form.Dpi(), dpi);
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  EXPECT_TRUE(::EqualRect(&outer, &suggested));
  for (HWND control : {form.ListBox1, form.Button1, form.ListBox2, form.Label3}) {
    SCOPED_TRACE(Text(control));
    const RECT r = ClientPlace(control);
    // The design left edges are 16, 160, 280 and 0. At 120 dpi they are expected at 20, 200, 350
    // and 0.
    EXPECT_EQ(r.left, control == form.ListBox1 ? form.Px(16) : control == form.Button1 ? form.Px(160)
                      : control == form.ListBox2 ? form.Px(280) : form.Px(0));
  }
  const RECT list1 = ClientPlace(form.ListBox1), list2 = ClientPlace(form.ListBox2);
  EXPECT_EQ(list1.right - list1.left, form.Px(177));
  EXPECT_EQ(list2.bottom - list2.top, form.Px(153));
  EXPECT_EQ(FontOf(form.Label3).height, form.Px(14)) << "Courier New of 14 design pixels";
  EXPECT_EQ(BackgroundOf(form.Handle(), form.Label3), ::GetSysColor(COLOR_INACTIVECAPTIONTEXT));
}

// One row of the table of controls that take the Tab key. The control is given as a pointer to a
// member of TForm1, so the same row can be applied to whichever form the test has made.
struct ControlCase {
  const char* name;
  HWND TForm1::*control;  // null: the browser
  const char* cls;
  const char* text;
  // The RECT is used as four plain numbers: `right` holds the width and `bottom` the height. A
  // bottom of 0 means that the height is not checked, as for the combo box, whose closed height
  // follows from its font.
  RECT place;  // left, top, width, height at design size
};

// The table doubles as the expected Tab order: each control must be the one that GetNextDlgTabItem
// finds after the row before it. Inserting or moving a row therefore changes what is tested, not
// only its listing.
TEST_F(ViewerWindow, HasItsControlsAtTheirPlacesInTabOrder) {
  TForm1 form(RecordingBrowserFactory(&browser));
  ASSERT_NE(browser, nullptr);
  ASSERT_EQ(form.CppWebBrowser1.get(), browser);
  // In the order of the Tab key.
  const ControlCase focusable[] = {
      {"ListBox1", &TForm1::ListBox1, "ListBox", "", {16, 208, 177, 297}},
      {"CppWebBrowser1", nullptr, "Static", "", {280, 64, 441, 265}},
      {"Button1", &TForm1::Button1, "Button", "Load menu items", {160, 112, 113, 33}},
      {"ComboBox1", &TForm1::ComboBox1, "ComboBox", "ComboBox1", {8, 120, 145, 0}},
      {"CheckBox1", &TForm1::CheckBox1, "Button", "Flip filter", {16, 56, 97, 17}},
      {"ListBox2", &TForm1::ListBox2, "ListBox", "", {280, 352, 121, 153}},
  };
  HWND previous = nullptr;
  for (const ControlCase& c : focusable) {
    HWND hwnd = c.control != nullptr ? form.*c.control : browser->Handle();
    ASSERT_NE(hwnd, nullptr) << c.name;
    EXPECT_EQ(::GetParent(hwnd), form.Handle()) << c.name;
    EXPECT_EQ(ClassOf(hwnd), c.cls) << c.name;
    EXPECT_EQ(Text(hwnd), c.text) << c.name;
    const RECT r = ClientPlace(hwnd);
    EXPECT_EQ(r.left, form.Px(c.place.left)) << c.name;
    EXPECT_EQ(r.top, form.Px(c.place.top)) << c.name;
    EXPECT_EQ(r.right - r.left, form.Px(c.place.right)) << c.name;
    if (c.place.bottom != 0) {
      EXPECT_EQ(r.bottom - r.top, form.Px(c.place.bottom)) << c.name;
    }
    EXPECT_TRUE(::GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) << c.name;
    EXPECT_TRUE(::IsWindowEnabled(hwnd)) << c.name;
    // The recording browser is a bare child window that is never given a font, so the font checks
    // leave it out.
    if (c.control != nullptr) {
      // The window's font.
      EXPECT_EQ(FontOf(hwnd).face, "MS Sans Serif") << c.name;
      EXPECT_EQ(FontOf(hwnd).height, form.Px(11)) << c.name;
    }
    if (previous != nullptr) {
      EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), previous, FALSE), hwnd) << c.name;
    }
    previous = hwnd;
  }
  // As each step led straight to the next row, coming back to the first one also shows that the
  // form has no further tab stop outside the table.
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), previous, FALSE), form.ListBox1) << "Tab goes round";

  // Lists: single selection, not sorted, empty; the box: edit field with a
  // drop-down list, not sorted, empty; the check box clear.
  for (HWND list : {form.ListBox1, form.ListBox2}) {
    const LONG style = ::GetWindowLongA(list, GWL_STYLE);
    // Without LBS_NOTIFY a list box does not report selection changes to its parent, and choosing
    // a row would have no effect.
    EXPECT_TRUE(style & LBS_NOTIFY);
    EXPECT_FALSE(style & (LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  }
  const LONG comboStyle = ::GetWindowLongA(form.ComboBox1, GWL_STYLE);
  // The low two bits hold the kind of combo box as a number: 1 simple, 2 drop-down, 3 drop-down
  // list. Testing the CBS_DROPDOWN bit alone would also accept 3, which has no edit field to type
  // in.
  EXPECT_EQ(comboStyle & 3, CBS_DROPDOWN);
  EXPECT_FALSE(comboStyle & CBS_SORT);
  EXPECT_EQ(::SendMessageA(form.ComboBox1, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(::SendMessageA(form.CheckBox1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Button kinds are numbers too, so they are compared under the type mask. An automatic check box
  // toggles its own mark when clicked, which FlipFilterChangesNothing relies on.
  EXPECT_EQ(::GetWindowLongA(form.CheckBox1, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(::GetWindowLongA(form.Button1, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_TRUE(browser->paths.empty()) << "the browser starts without a page";
}

// One label of the design: its place and font height in design pixels, and which of two
// backgrounds it has. There is no size, because that is expected to follow from the caption.
struct LabelCase {
  const char* name;
  HWND TForm1::*label;
  const char* text;
  int left, top;
  const char* face;
  int pixels;
  bool moneyGreen;  // else clInactiveCaptionText
};

TEST_F(ViewerWindow, LabelsShowTheirCaptionsInTheirFontsAndColours) {
  TForm1 form(RecordingBrowserFactory(&browser));
  const LabelCase cases[] = {
      {"Label1", &TForm1::Label1, "Short description", 16, 176, "Courier New", 16, true},
      {"Label2", &TForm1::Label2, "Long Description", 392, 40, "Courier New", 16, true},
      {"Label3", &TForm1::Label3, "Please apply filter", 0, 88, "Courier New", 14, false},
      {"Label4", &TForm1::Label4, "Filtered results", 296, 336, "MS Sans Serif", 11, false},
  };
  const COLORREF green = RGB(192, 220, 192);
  const COLORREF inactive = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  for (const LabelCase& c : cases) {
    HWND label = form.*c.label;
    EXPECT_EQ(ClassOf(label), "Static") << c.name;
    EXPECT_EQ(Text(label), c.text) << c.name;
    EXPECT_FALSE(::GetWindowLongA(label, GWL_STYLE) & WS_TABSTOP) << c.name;
    const RECT r = ClientPlace(label);
    EXPECT_EQ(r.left, form.Px(c.left)) << c.name;
    EXPECT_EQ(r.top, form.Px(c.top)) << c.name;
    EXPECT_EQ(FontOf(label).face, c.face) << c.name;
    EXPECT_EQ(FontOf(label).height, form.Px(c.pixels)) << c.name;
    // Sized to the caption in its font.
    HDC dc = ::GetDC(label);
    // A context from GetDC starts with the system font, so the label's own font is selected before
    // measuring. The old font goes back before the context is released.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
    SIZE size;
    ::GetTextExtentPoint32A(dc, c.text, static_cast<int>(std::strlen(c.text)), &size);
    TEXTMETRICA metrics;
    ::GetTextMetricsA(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    // Exact equality: the label is as wide as its text and one line high, with no margin. The
    // expected size is measured afresh, so it holds at any resolution and with whatever font
    // stands in for the named face.
    EXPECT_EQ(r.right - r.left, size.cx) << c.name;
    EXPECT_EQ(r.bottom - r.top, metrics.tmHeight) << c.name;
    EXPECT_EQ(BackgroundOf(form.Handle(), label), c.moneyGreen ? green : inactive) << c.name;
  }
  // Check boxes ask their parent for colours with WM_CTLCOLORSTATIC as well, so the helper for
  // labels works here too.
  EXPECT_EQ(BackgroundOf(form.Handle(), form.CheckBox1), green);
}

// The two labels on clInactiveCaptionText stay readable in every colour
// scheme: the system's colours set as the scheme has them, the window made
// afterwards, the text drawn in the colour that reads.
TEST_F(ViewerWindow, LabelsOnTheInactiveCaptionTextColourStayReadable) {
  // SetSysColors changes the colours for the whole session, not just this process, so both are
  // remembered here and put back after the last scheme.
  const COLORREF savedInactive = ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  const COLORREF savedText = ::GetSysColor(COLOR_WINDOWTEXT);
  struct Scheme {
    const char* name;
    // `expected` is the text colour on the inactive-caption background. Black window text would
    // vanish on black, so white is expected; on the light grey 212, 208, 200 it stays black; white
    // window text on bright green is too faint, so black is expected.
    COLORREF inactiveCaptionText, windowText, expected;
  } schemes[] = {
      {"Windows 10 default", RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
      {"classic", RGB(212, 208, 200), RGB(0, 0, 0), RGB(0, 0, 0)},
      {"high contrast", RGB(0, 255, 0), RGB(255, 255, 255), RGB(0, 0, 0)},
  };
  for (const Scheme& s : schemes) {
    SCOPED_TRACE(s.name);
    const int which[] = {COLOR_INACTIVECAPTIONTEXT, COLOR_WINDOWTEXT};
    const COLORREF colours[] = {s.inactiveCaptionText, s.windowText};
    ASSERT_TRUE(::SetSysColors(2, which, colours));
    TForm1 form(RecordingBrowserFactory(&browser));
    for (HWND label : {form.Label3, form.Label4}) {
      EXPECT_EQ(BackgroundOf(form.Handle(), label), s.inactiveCaptionText) << "the designed background stays";
      EXPECT_EQ(TextColourOf(form.Handle(), label), s.expected);
    }
    // A label on money green keeps the window-text colour where it reads.
    if (s.windowText == RGB(0, 0, 0)) {
      EXPECT_EQ(TextColourOf(form.Handle(), form.Label1), RGB(0, 0, 0));
    }
  }
  const int which[] = {COLOR_INACTIVECAPTIONTEXT, COLOR_WINDOWTEXT};
  const COLORREF saved[] = {savedInactive, savedText};
  ::SetSysColors(2, which, saved);
}

TEST_F(ViewerWindow, EveryCaptionFits) {
  TForm1 form(RecordingBrowserFactory(&browser));
  caption_testing::ExpectCaptionsFit(form.Handle());
}

// --- Load ----------------------------------------------------------------------------

TEST_F(ViewerWindow, LoadFillsBothListsAndDisablesTheButton) {
  // Mixes the line ends on purpose: CR LF, a bare LF, and a last category with no line end at all.
  // Each must give a clean row, with no stray CR at its end.
  WriteLists("a.htm;Fire\r\nb.htm;Water\r\nc.htm;Fire\n", "Fire\r\nWater\nEarth");
  TForm1 form(RecordingBrowserFactory(&browser));
  ::SetFocus(form.Button1);
  Press(form.Button1);
  EXPECT_EQ(ListRows(form.ListBox1), (std::vector<std::string>{"Fire", "Water", "Fire"}));
  EXPECT_EQ(ComboRows(form.ComboBox1), (std::vector<std::string>{"Fire", "Water", "Earth"}));
  EXPECT_EQ(Text(form.ComboBox1), "ComboBox1") << "the edit field keeps its text";
  EXPECT_EQ(::SendMessageA(form.ComboBox1, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_FALSE(::IsWindowEnabled(form.Button1));
  // A disabled window gets no keyboard input, so leaving the focus on the button would make the
  // form deaf to keys until the user clicked elsewhere.
  EXPECT_NE(::GetFocus(), form.Button1) << "the focus left the disabled button";
  EXPECT_TRUE(ListRows(form.ListBox2).empty());
  EXPECT_TRUE(browser->paths.empty());
  EXPECT_TRUE(log.boxes.empty());
  // Each row carries its entry.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(RowObject(form.ListBox1, k), &MenuEntries[k]) << k;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(RowObject(form.ComboBox1, k), &DropDownEntries[k]) << k;
  // Asking for a row past the end must give null. With three rows loaded, index 3 is the first one
  // out of range.
  EXPECT_EQ(RowObject(form.ListBox1, 3), nullptr);
}

TEST_F(ViewerWindow, TextsAreTheFilesBytesInTheAnsiCodePage) {
  // 0xE9 and 0x80: é and € in code page 1252; the window hands the bytes to
  // the A-functions as they are.
  WriteLists("caf\xE9.htm;Caf\xE9 \x80\n", "Caf\xE9 \x80\n");
  TForm1 form(RecordingBrowserFactory(&browser));
  Press(form.Button1);
  EXPECT_EQ(ListRows(form.ListBox1), (std::vector<std::string>{"Caf\xE9 \x80"}));
  EXPECT_EQ(ComboRows(form.ComboBox1), (std::vector<std::string>{"Caf\xE9 \x80"}));
  SelectRow(form.Handle(), form.ListBox1, 0);
  ASSERT_EQ(browser->paths.size(), 1u);
  // The expected value goes through platform::AnsiToUtf16, so this check holds in whatever code
  // page the system runs. The literal below is compared only under 1252, where byte 0xE9 is
  // U+00E9.
  EXPECT_EQ(browser->paths[0], platform::AnsiToUtf16("C:\\Data\\Brisvane\\caf\xE9.htm"));
  if (::GetACP() == 1252) {
    EXPECT_EQ(browser->paths[0], u"C:\\Data\\Brisvane\\caf\u00E9.htm");
  }
}

struct MissingCase {
  const char* name;
  bool folderNamedMenu;
  bool folderNamedDropDown;
};

class ViewerWindowMissing : public ViewerWindow, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(ViewerWindowMissing, LeavesTheListsEmptyWithoutAWord) {
  // A folder with the file's name exists but cannot be opened as a file, so this case fails at the
  // opening, where a mere test for existence would have passed.
  if (GetParam().folderNamedMenu) std::filesystem::create_directory(dir.path() / "menu_items.txt");
  if (GetParam().folderNamedDropDown) std::filesystem::create_directory(dir.path() / "drop_down_items.txt");
  TForm1 form(RecordingBrowserFactory(&browser));
  Press(form.Button1);
  EXPECT_TRUE(ListRows(form.ListBox1).empty());
  EXPECT_TRUE(ComboRows(form.ComboBox1).empty());
  // The button is disabled even though nothing was loaded: the one press is used up whether or not
  // the files were there.
  EXPECT_FALSE(::IsWindowEnabled(form.Button1));
  EXPECT_TRUE(log.boxes.empty());
  EXPECT_EQ(MenuEntryCount, 0);
}

// The last argument turns each case's name into the test's suffix, such as NoFiles. GoogleTest
// wants these suffixes unique and made of letters and digits, so keep new names to that.
INSTANTIATE_TEST_SUITE_P(Files, ViewerWindowMissing,
                         ::testing::Values(MissingCase{"NoFiles", false, false},
                                           MissingCase{"FoldersOfTheirNames", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two files are loaded independently: failing to open the categories must not cost the user
// the items.
TEST_F(ViewerWindow, AMissingCategoryFileStillLoadsTheItems) {
  WriteFile(dir / "menu_items.txt", "a.htm;Fire\n");
  std::filesystem::create_directory(dir.path() / "drop_down_items.txt");
  TForm1 form(RecordingBrowserFactory(&browser));
  Press(form.Button1);
  EXPECT_EQ(ListRows(form.ListBox1), (std::vector<std::string>{"Fire"}));
  EXPECT_TRUE(ComboRows(form.ComboBox1).empty());
  EXPECT_TRUE(log.boxes.empty());
}

// --- The category filter and the pages ---------------------------------------------

class ViewerWindowLoaded : public ViewerWindow {
 protected:
  // The base SetUp runs first, because it moves to the temporary folder that WriteLists writes
  // into. The seven items include a repeated category, one without a file name (index 3), two near
  // misses of "Fire" (indexes 4 and 5), and "Earth", which is no category in the box; "Air" is a
  // category without items.
  void SetUp() override {
    ViewerWindow::SetUp();
    WriteLists("a.htm;Fire\nb.htm;Water\nc.htm;Fire\n;Fire\nd.htm;fire\ne.htm;Fire \nf.htm;Earth\n",
               "Fire\nWater\nAir\n");
    form = std::make_unique<TForm1>(RecordingBrowserFactory(&browser));
    Press(form->Button1);
    ASSERT_EQ(ListRows(form->ListBox1).size(), 7u);
  }
  // A member, so it outlives TearDown: the item tables are already reset when the form is
  // destroyed. It still goes before `log`, which belongs to the base class, so boxes shown during
  // its destruction are recorded.
  std::unique_ptr<TForm1> form;
};

TEST_F(ViewerWindowLoaded, ChoosingACategoryListsItsItemsNumberedFromOne) {
  ChooseCategory(form->Handle(), form->ComboBox1, 0);
  // Not "fire", not "Fire ": the bytes must be equal.
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Fire", "2 - Fire", "3 - Fire"}));
  // FilterMap leads from a row of the filtered list to the item's index in MenuEntries. The "Fire"
  // items stand at 0, 2 and 3, so rows 0, 1 and 2 map to those, while the visible numbers simply
  // count from 1.
  EXPECT_EQ(FilterMap[0], 0);
  EXPECT_EQ(FilterMap[1], 2);
  EXPECT_EQ(FilterMap[2], 3);
  EXPECT_EQ(RowObject(form->ListBox2, 1), &MenuEntries[2]);
  // The same choice again rebuilds the same rows.
  ChooseCategory(form->Handle(), form->ComboBox1, 0);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Fire", "2 - Fire", "3 - Fire"}));
  ChooseCategory(form->Handle(), form->ComboBox1, 1);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Water"}));
  // A category that names no item empties the list.
  ChooseCategory(form->Handle(), form->ComboBox1, 2);
  EXPECT_TRUE(ListRows(form->ListBox2).empty());
  // The rest stays as it was.
  EXPECT_EQ(::SendMessageA(form->ComboBox1, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(ListRows(form->ListBox1).size(), 7u);
  EXPECT_TRUE(browser->paths.empty());
  EXPECT_TRUE(log.boxes.empty());
}

TEST_F(ViewerWindowLoaded, TypingInTheCategoryFieldFiltersNothing) {
  ChooseCategory(form->Handle(), form->ComboBox1, 1);
  ASSERT_EQ(ListRows(form->ListBox2).size(), 1u);
  ::SetWindowTextA(form->ComboBox1, "Fire");
  Notify(form->Handle(), form->ComboBox1, CBN_EDITCHANGE);
  Notify(form->Handle(), form->ComboBox1, CBN_EDITUPDATE);
  ::SetFocus(form->ComboBox1);
  // The key goes to whatever has the focus, as the combo box passes the focus on to the edit field
  // inside it.
  Key(form->Handle(), ::GetFocus(), VK_RETURN);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Water"}));
  EXPECT_TRUE(::IsWindow(form->Handle())) << "Enter closes nothing";
}

TEST_F(ViewerWindowLoaded, ACategoryChosenWithTheKeyboardFilters) {
  ::SetFocus(form->ComboBox1);
  // Down in the closed box's edit field chooses the next row of its list.
  Key(form->Handle(), ::GetFocus(), VK_DOWN);
  // Loading leaves no row chosen, so the first Down lands on row 0 and not on row 1. Here the
  // control itself sends the notification; the test does not add one.
  EXPECT_EQ(::SendMessageA(form->ComboBox1, CB_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Fire", "2 - Fire", "3 - Fire"}));
  Key(form->Handle(), ::GetFocus(), VK_DOWN);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Water"}));
}

// Row 1 of the filtered list leads through FilterMap to item 2, c.htm, and not to item 1. Row 2
// leads to item 3, which has no file name, so the browser is handed the bare folder. Choosing the
// category in between adds no path.
TEST_F(ViewerWindowLoaded, SelectingARowHandsItsPageToTheBrowser) {
  SelectRow(form->Handle(), form->ListBox1, 1);
  ChooseCategory(form->Handle(), form->ComboBox1, 0);
  SelectRow(form->Handle(), form->ListBox2, 1);  // the second "Fire": c.htm
  SelectRow(form->Handle(), form->ListBox2, 2);  // the third: no file name
  SelectRow(form->Handle(), form->ListBox1, 6);
  const std::vector<std::u16string> expected{
      u"C:\\Data\\Brisvane\\b.htm",
      u"C:\\Data\\Brisvane\\c.htm",
      u"C:\\Data\\Brisvane\\",
      u"C:\\Data\\Brisvane\\f.htm",
  };
  EXPECT_EQ(browser->paths, expected);
  EXPECT_TRUE(log.boxes.empty());
}

TEST_F(ViewerWindowLoaded, RowsChosenWithTheKeyboardShowTheirPages) {
  ::SetFocus(form->ListBox1);
  // Nothing is selected at first, so the first Down selects row 0 (a.htm) and the second row 1
  // (b.htm). End then jumps to row 6 (f.htm) and shows only that page, none of those passed over.
  Key(form->Handle(), form->ListBox1, VK_DOWN);
  Key(form->Handle(), form->ListBox1, VK_DOWN);
  Key(form->Handle(), form->ListBox1, VK_END);
  const std::vector<std::u16string> expected{
      u"C:\\Data\\Brisvane\\a.htm",
      u"C:\\Data\\Brisvane\\b.htm",
      u"C:\\Data\\Brisvane\\f.htm",
  };
  EXPECT_EQ(browser->paths, expected);
}

TEST_F(ViewerWindowLoaded, FlipFilterChangesNothing) {
  ChooseCategory(form->Handle(), form->ComboBox1, 0);
  Press(form->CheckBox1);
  EXPECT_EQ(::SendMessageA(form->CheckBox1, BM_GETCHECK, 0, 0), BST_CHECKED);
  Press(form->CheckBox1);
  EXPECT_EQ(::SendMessageA(form->CheckBox1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(ListRows(form->ListBox2), (std::vector<std::string>{"1 - Fire", "2 - Fire", "3 - Fire"}));
  EXPECT_EQ(ListRows(form->ListBox1).size(), 7u);
  EXPECT_TRUE(browser->paths.empty());
}

TEST_F(ViewerWindowLoaded, EscClosesNothingAndTheCloseBoxEndsTheLoop) {
  form->Show();
  ::SetFocus(form->ListBox1);
  Key(form->Handle(), form->ListBox1, VK_ESCAPE);
  EXPECT_TRUE(::IsWindowVisible(form->Handle()));
  MSG quit;
  // The dialog manager turns Esc into a cancel command, which must not end the program. The peek
  // leaves the queue untouched and looks for WM_QUIT alone.
  EXPECT_FALSE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  ::SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(form->Handle()));
  // This time the message is removed. The tests share one thread and its queue, so a WM_QUIT left
  // behind could end the message loop of a later test.
  ASSERT_TRUE(::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);
}

// --- Capacity ------------------------------------------------------------------------

TEST_F(ViewerWindow, TwentyThousandItemsLoadAndFilter) {
  std::string menu;
  // Every fourth item is "Fire", starting with item 0, so a full table of 20000 gives 5000
  // filtered rows. The last of them, row 4999, is item 4999 * 4 = 19996, the page expected below.
  // "Fire" is the second category in the file, hence row 1 in the combo box.
  for (int i = 0; i < kMenuEntryCapacity; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "p%05d.htm;%s\r\n", i, i % 4 == 0 ? "Fire" : "Item");
    menu += line;
  }
  WriteLists(menu, "Item\nFire\n");
  TForm1 form(RecordingBrowserFactory(&browser));
  const auto start = std::chrono::steady_clock::now();
  Press(form.Button1);
  const auto loaded = std::chrono::steady_clock::now();
  ChooseCategory(form.Handle(), form.ComboBox1, 1);
  const auto filtered = std::chrono::steady_clock::now();
  ASSERT_EQ(::SendMessageA(form.ListBox1, LB_GETCOUNT, 0, 0), kMenuEntryCapacity);
  ASSERT_EQ(::SendMessageA(form.ListBox2, LB_GETCOUNT, 0, 0), kMenuEntryCapacity / 4);
  SelectRow(form.Handle(), form.ListBox2, kMenuEntryCapacity / 4 - 1);
  ASSERT_EQ(browser->paths.size(), 1u);
  EXPECT_EQ(browser->paths[0], u"C:\\Data\\Brisvane\\p19996.htm");
  const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  // The times are printed for the reader only; no limit is asserted, so a slow machine does not
  // fail the test.
  std::printf("20000 items: load %.0f ms, filter %.0f ms\n", ms(start, loaded), ms(loaded, filtered));
}

// --- Creation ------------------------------------------------------------------------

// The forms of this thread that exist.
int ThreadForms() {
  int count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        // The form is a dialog, so its class is "#32770", the same as a message box's. The
        // callback cannot capture anything, so the counter's address travels in the LPARAM.
        if (ClassOf(w) == "#32770") ++*reinterpret_cast<int*>(p);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

TEST_F(ViewerWindow, ABrowserThatCannotBeMadeFailsTheWindowAndLeavesNothing) {
  // Counted before and compared after, so dialogs that some other code keeps open on this thread
  // do not disturb the result.
  const int before = ThreadForms();
  auto failing = [](HWND, const RECT&, int) -> std::unique_ptr<platform::WebBrowserControl> {
    throw platform::Exception("no browser here");
  };
  try {
    // When a constructor throws, the object's destructor does not run. A window made before the
    // browser failed must therefore be taken down on the way out of the constructor, which the
    // final count checks.
    TForm1 form(failing);
    ADD_FAILURE() << "the window was made";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "no browser here");
  }
  EXPECT_EQ(ThreadForms(), before);
}

// --- Once, the system's WebBrowser control -------------------------------------------

TEST_F(ViewerWindow, TheRealControlOpensTheSelectedItemsPage) {
  const std::string page = browser_testing::MakeDataPage("viewer-window.htm", "<html><p>page</p></html>");
  WriteLists("viewer-window.htm;Page\n", "Page\n");
  // Declared before the form so that it is destroyed after it: the WebBrowser control is a COM
  // object and needs its session for as long as it lives.
  platform::OleSession ole;
  TForm1 form(platform::CreateCppWebBrowser);
  auto* real = dynamic_cast<platform::TCppWebBrowser*>(form.CppWebBrowser1.get());
  ASSERT_NE(real, nullptr);
  const RECT r = ClientPlace(real->Handle());
  EXPECT_EQ(r.left, form.Px(280));
  EXPECT_EQ(r.right - r.left, form.Px(441));
  EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), form.ListBox1, FALSE), real->Handle());
  // Connected before anything is selected, so that the very first navigation is caught.
  browser_testing::NavigationRecorder recorder(real->Control());
  ASSERT_TRUE(recorder.Advised());
  Press(form.Button1);
  ChooseCategory(form.Handle(), form.ComboBox1, 0);
  SelectRow(form.Handle(), form.ListBox2, 0);
  // The control navigates asynchronously and depends on this thread's messages, so the test pumps
  // them until the event arrives instead of checking at once.
  ASSERT_TRUE(browser_testing::PumpUntil([&] { return !recorder.urls.empty(); }));
  EXPECT_EQ(recorder.urls[0], L"C:\\Data\\Brisvane\\viewer-window.htm");
  // The address the control reports need not be spelt like the path it was given, so both sides
  // are normalised before they are compared.
  EXPECT_TRUE(browser_testing::PumpUntil([&] {
    return browser_testing::NormalisedPath(browser_testing::LocationURL(real->Control())) ==
           browser_testing::NormalisedPath(L"C:\\Data\\Brisvane\\viewer-window.htm");
  }));
  // The connection is ended while the control still exists; the form, and the control with it,
  // goes at the end of the test.
  recorder.Unadvise();
  EXPECT_TRUE(log.boxes.empty());
  ::DeleteFileA(page.c_str());
}

}  // namespace
