// The Win32 form base builds every kind of control a description names, with
// its class, style, place and colours, and keeps the controls of a panel
// anchored to the panel. Runs on wine's invisible desktop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/FormDesign.h"
#include "platform/win32/FormBase.h"

namespace {

using platform::ControlDesign;
using platform::ControlKind;

// The buffer starts zeroed, so a failed call gives an empty string.
std::string ClassOf(HWND window) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  return name;
}

// Text longer than 255 bytes comes back cut off.
std::string TextOf(HWND window) {
  char text[256] = {};
  ::GetWindowTextA(window, text, sizeof text);
  return text;
}

// The result is relative to the window's actual parent, which need not be the control's parent in
// the description.
RECT ClientPlace(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// `place` is left, top, width and height, unlike a RECT with its right and bottom edges. Controls
// made without a tab position, here the panel and the caption, get -1.
ControlDesign Make(ControlKind kind, const char* name, const char* caption, platform::Rect place, int tab = -1) {
  ControlDesign c;
  c.kind = kind;
  c.name = name;
  c.caption = caption;
  c.place = place;
  c.tabOrder = tab;
  return c;
}

platform::FormDesign EveryKind() {
  platform::FormDesign f;
  f.name = "Every";
  f.caption = "Every kind";
  f.size = {300, 200};
  f.font.face = "MS Sans Serif";
  f.font.pixels = 11;
  f.controls = {
      Make(ControlKind::Panel, "panel", "", {10, 10, 200, 100}),
      Make(ControlKind::ListBox, "list", "", {5, 5, 80, 60}, 0),
      Make(ControlKind::ComboBox, "combo", "typed", {100, 5, 90, 21}, 1),
      Make(ControlKind::CheckBox, "check", "Flip", {100, 40, 90, 17}, 2),
      Make(ControlKind::Custom, "custom", "", {220, 10, 70, 70}, 3),
      Make(ControlKind::Label, "caption", "Short", {10, 150, 10, 10}),
      Make(ControlKind::Memo, "memo", "", {10, 120, 200, 25}, 4),
  };
  // Find looks in `controls`, so the list has to be filled first, and its result is used
  // unchecked, so the names must match. From here on the three places count from the panel's
  // corner.
  for (const char* child : {"list", "combo", "check"}) f.Find(child)->parent = "panel";
  // Anchored on all four sides, the panel grows with the form. The check box, held right and
  // bottom only, then moves without changing its size.
  f.Find("panel")->anchors = platform::akLeft | platform::akTop | platform::akRight | platform::akBottom;
  f.Find("check")->anchors = platform::akRight | platform::akBottom;
  // The described 10 by 10 is too small for the text, so a width above that proves the sizing.
  f.Find("caption")->autoSize = true;
  f.Find("caption")->background = platform::kMoneyGreen;
  f.Find("memo")->lines = {"one", "two"};
  f.Find("memo")->readOnly = true;
  f.Find("memo")->scrollBars = platform::ScrollBars::Vertical;
  return f;
}

TEST(WinFormBase, BuildsEveryKindOfControl) {
  platform::TWinForm form;
  RECT customPlace{};
  // The factory is called for the custom control. The place it receives is already scaled to
  // pixels, as the check against Px(220) shows, so it goes to CreateWindowExA as it is.
  ASSERT_TRUE(form.Build(EveryKind(), [&](const ControlDesign& design, HWND parent, const RECT& place) {
    customPlace = place;
    return ::CreateWindowExA(0, "STATIC", design.name.c_str(), WS_CHILD | WS_VISIBLE, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, nullptr);
  }));
  EXPECT_EQ(TextOf(form.Handle()), "Every kind");
  EXPECT_EQ(ClassOf(form.Control("list")), "ListBox");
  EXPECT_EQ(ClassOf(form.Control("combo")), "ComboBox");
  EXPECT_EQ(TextOf(form.Control("combo")), "typed");
  EXPECT_EQ(ClassOf(form.Control("check")), "Button");
  // Button types are numbers within the masked bits and not separate flags, so the whole field is
  // compared.
  EXPECT_EQ(::GetWindowLongA(form.Control("check"), GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  EXPECT_EQ(TextOf(form.Control("custom")), "custom") << "made by the window's factory";
  EXPECT_EQ(customPlace.left, form.Px(220));
  EXPECT_EQ(TextOf(form.Control("memo")), "one\r\ntwo");
  EXPECT_TRUE(::GetWindowLongA(form.Control("memo"), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(form.Control("nothing"), nullptr);

  // A panel's controls are placed in the panel.
  const RECT list = ClientPlace(form.Control("list"));
  // Left is the panel's offset plus the list's own, so the list's parent window is not the panel:
  // the panel's offset has been added to its place.
  EXPECT_EQ(list.left, form.Px(10) + form.Px(5));
  EXPECT_EQ(list.top, form.Px(10) + form.Px(5));
  EXPECT_EQ(list.bottom - list.top, form.Px(60)) << "no integral height";
  // A caption sized to its text.
  const RECT caption = ClientPlace(form.Control("caption"));
  EXPECT_EQ(caption.left, form.Px(10));
  EXPECT_GT(caption.right - caption.left, form.Px(10));
  // Tab visits the focusable controls in the described order.
  HWND previous = nullptr;
  for (const std::string& name : EveryKind().TabOrder()) {
    // The first name has no predecessor and is only remembered. Each later control has to be the
    // one Tab reaches from the control before it; the step from the last back to the first is not
    // checked.
    if (previous != nullptr) {
      EXPECT_EQ(::GetNextDlgTabItem(form.Handle(), previous, FALSE), form.Control(name)) << name;
    }
    previous = form.Control(name);
  }
}

// A control of a panel keeps its distance to the panel's right and bottom
// edges when the panel grows with the form.
TEST(WinFormBase, AnchorsInsideAPanel) {
  platform::TWinForm form;
  // No factory is passed here, and Build still succeeds although the description has a custom
  // control.
  ASSERT_TRUE(form.Build(EveryKind()));
  const RECT before = ClientPlace(form.Control("check"));
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  // The amount is added to the outer size, but the window's borders stay the same, so the client
  // area grows by just as much.
  const int grow = form.Px(40);
  ::SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left + grow, outer.bottom - outer.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER);
  const RECT after = ClientPlace(form.Control("check"));
  // The growth passes from the form through the panel to the check box. With Px leaving numbers as
  // they are, its left edge goes from 10 + 100 = 110 to 150, and its width stays 90.
  EXPECT_EQ(after.left, before.left + grow);
  EXPECT_EQ(after.top, before.top + grow);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  // The list, anchored left and top, stays.
  EXPECT_EQ(ClientPlace(form.Control("list")).left, form.Px(15));
}

// Where every control of EveryKind is in the client area, and its font's
// height, at the form's resolution.
struct Layout {
  std::vector<RECT> places;
  std::vector<LONG> fontHeights;
  RECT client{};
};

Layout LayoutOf(const platform::TWinForm& form) {
  Layout l;
  for (const ControlDesign& c : EveryKind().controls) {
    HWND control = form.Control(c.name);
    l.places.push_back(ClientPlace(control));
    LOGFONTA font{};
    if (HGDIOBJ f = reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)))
      ::GetObjectA(f, sizeof font, &font);
    l.fontHeights.push_back(font.lfHeight);
  }
  ::GetClientRect(form.Handle(), &l.client);
  return l;
}

// The system's message when the form's monitor changes its resolution (or
// the form moves to another), with the rectangle it suggests: the form's
// outer size at the new resolution.
void ChangeDpi(platform::TWinForm& form, int dpi) {
  RECT outer;
  ::GetWindowRect(form.Handle(), &outer);
  RECT client{0, 0, platform::ScaledPixels(300, dpi / 96.0), platform::ScaledPixels(200, dpi / 96.0)};
  ::AdjustWindowRectEx(&client, static_cast<DWORD>(::GetWindowLongPtrA(form.Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrA(form.Handle(), GWL_EXSTYLE)));
  RECT suggested{outer.left, outer.top, outer.left + client.right - client.left,
                 outer.top + client.bottom - client.top};
  ::SendMessageA(form.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Started at one resolution, then the system says it changed: every control
// goes where the design says at the new one, with fonts of the new height;
// and back again, exactly where it was.
TEST(WinFormBase, LaysItselfOutAnewWhenTheResolutionChanges) {
  platform::TWinForm form;
  ASSERT_TRUE(form.Build(EveryKind(), [&](const ControlDesign& design, HWND parent, const RECT& place) {
    return ::CreateWindowExA(0, "STATIC", design.name.c_str(), WS_CHILD | WS_VISIBLE, place.left, place.top,
                             place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, nullptr);
  }));
  const int start = form.Dpi();
  const Layout before = LayoutOf(form);
  EXPECT_EQ(before.client.right, form.Px(300));
  EXPECT_EQ(before.fontHeights[EveryKind().controls.size() - 1], -form.Px(11)) << "the memo: the form's font";

  const int other = start == 96 ? 144 : 96;
  ChangeDpi(form, other);
  EXPECT_EQ(form.Dpi(), other);
  const Layout after = LayoutOf(form);
  EXPECT_EQ(after.client.right, form.Px(300));
  EXPECT_EQ(after.client.bottom, form.Px(200));
  const auto& controls = EveryKind().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlDesign& c = controls[i];
    SCOPED_TRACE(c.name);
    POINT offset{0, 0};
    if (!c.parent.empty()) offset = {form.Px(10), form.Px(10)};  // the panel's place
    EXPECT_EQ(after.places[i].left, offset.x + form.Px(c.place.left));
    EXPECT_EQ(after.places[i].top, offset.y + form.Px(c.place.top));
    if (!c.autoSize) {
      EXPECT_EQ(after.places[i].right - after.places[i].left, form.Px(c.place.width));
      // (A combo box's window is as high as its edit field, set by its font.)
      if (c.kind != ControlKind::ComboBox) {
        EXPECT_EQ(after.places[i].bottom - after.places[i].top, form.Px(c.place.height));
      }
    } else {
      // Measured again in the new font.
      HWND label = form.Control(c.name);
      HDC dc = ::GetDC(label);
      HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(label, WM_GETFONT, 0, 0)));
      SIZE extent{};
      ::GetTextExtentPoint32A(dc, c.caption.c_str(), static_cast<int>(c.caption.size()), &extent);
      ::SelectObject(dc, old);
      ::ReleaseDC(label, dc);
      EXPECT_EQ(after.places[i].right - after.places[i].left, extent.cx);
    }
    if (c.kind != ControlKind::Custom && c.kind != ControlKind::Panel) {
      EXPECT_EQ(after.fontHeights[i], -form.Px(11)) << "the form's font at the new resolution";
    }
  }

  ChangeDpi(form, start);
  const Layout back = LayoutOf(form);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(controls[i].name);
    EXPECT_TRUE(::EqualRect(&back.places[i], &before.places[i]));
    EXPECT_EQ(back.fontHeights[i], before.fontHeights[i]);
  }
}

// A font given in points follows the resolution too.
TEST(WinFormBase, FontsInPointsFollowTheResolution) {
  platform::FormDesign design = EveryKind();
  design.font.pixels = 0;
  design.font.points = 8;
  platform::TWinForm form;
  ASSERT_TRUE(form.Build(design));
  auto height = [&] {
    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HGDIOBJ>(::SendMessageA(form.Control("memo"), WM_GETFONT, 0, 0)), sizeof font,
                 &font);
    return font.lfHeight;
  };
  EXPECT_EQ(height(), -::MulDiv(8, form.Dpi(), 72));
  ChangeDpi(form, 192);
  EXPECT_EQ(height(), -::MulDiv(8, 192, 72));
}

}  // namespace
