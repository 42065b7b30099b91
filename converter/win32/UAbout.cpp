#include "converter/win32/UAbout.h"

#include <shellapi.h>

#include "converter/forms/windowrules.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

TAboutBox* AboutBox = nullptr;

namespace {

// The 16 colours of the classic icon palette used below.
constexpr COLORREF kBlack = RGB(0, 0, 0), kMaroon = RGB(128, 0, 0), kGreen = RGB(0, 128, 0),
                   kNavy = RGB(0, 0, 128), kSilver = RGB(192, 192, 192), kRed = RGB(255, 0, 0),
                   kLime = RGB(0, 255, 0), kYellow = RGB(255, 255, 0), kBlue = RGB(0, 0, 255),
                   kWhite = RGB(255, 255, 255);

void Polygon(HDC dc, const POINT* points, int count, COLORREF pen, COLORREF brush) {
  HPEN p = ::CreatePen(PS_SOLID, 1, pen);
  HBRUSH b = ::CreateSolidBrush(brush);
  HGDIOBJ oldPen = ::SelectObject(dc, p);
  HGDIOBJ oldBrush = ::SelectObject(dc, b);
  ::Polygon(dc, points, count);
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::DeleteObject(p);
  ::DeleteObject(b);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour, int width = 1) {
  HPEN p = ::CreatePen(PS_SOLID, width, colour);
  HGDIOBJ old = ::SelectObject(dc, p);
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
  ::SelectObject(dc, old);
  ::DeleteObject(p);
}

// A sheet of paper with a folded corner.
void Sheet(HDC dc, int x, int y, int left, int top, int width, int height, COLORREF paper) {
  const int fold = 6;
  const POINT outline[] = {{x + left, y + top},
                           {x + left + width - fold, y + top},
                           {x + left + width, y + top + fold},
                           {x + left + width, y + top + height},
                           {x + left, y + top + height}};
  Polygon(dc, outline, 5, kBlack, paper);
  const POINT corner[] = {{x + left + width - fold, y + top},
                          {x + left + width - fold, y + top + fold},
                          {x + left + width, y + top + fold}};
  Polygon(dc, corner, 3, kBlack, kSilver);
}

// A page of markup: angle brackets around a slash.
void MarkupIcon(HDC dc, int x, int y) {
  Sheet(dc, x, y, 4, 1, 22, 29, kWhite);
  Line(dc, x + 12, y + 9, x + 8, y + 13, kRed, 2);
  Line(dc, x + 8, y + 13, x + 12, y + 17, kRed, 2);
  Line(dc, x + 18, y + 9, x + 22, y + 13, kRed, 2);
  Line(dc, x + 22, y + 13, x + 18, y + 17, kRed, 2);
  Line(dc, x + 16, y + 8, x + 14, y + 18, kBlue, 2);
  for (int row = 21; row <= 27; row += 3) Line(dc, x + 8, y + row, x + 22, y + row, kNavy);
}

// Text coming out of a page: lines of text and a green arrow.
void TextIcon(HDC dc, int x, int y) {
  Sheet(dc, x, y, 9, 1, 21, 29, kYellow);
  for (int row = 6; row <= 26; row += 4) Line(dc, x + 12, y + row, x + (row % 8 == 2 ? 26 : 23), y + row, kBlack);
  Line(dc, x + 12, y + 26, x + 19, y + 26, kMaroon);
  const POINT arrow[] = {{x + 1, y + 12}, {x + 8, y + 12},  {x + 8, y + 8}, {x + 15, y + 15},
                         {x + 8, y + 22}, {x + 8, y + 18}, {x + 1, y + 18}};
  Polygon(dc, arrow, 7, kGreen, kLime);
}

}  // namespace

bool TAboutBox::Create() {
  // Width fixed at 346, height 350 to 500; close box only.
  if (!CreateForm("About", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 338, 323)) return false;
  SetOuterSizeLimits(346, 350, 346, 500);
  SetFormFont(MakeFont("MS Sans Serif", 8));
  ShellOpen = [](const std::string& address) {
    ::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
  };

  // The panel's place: the form draws its bevels there (WM_PAINT).
  Panel1 = AddControl("STATIC", "", 0, 0, 8, 8, 321, 241, akLeft | akTop | akRight | akBottom);
  ::ShowWindow(Panel1, SW_HIDE);
  const int px = 8, py = 8;  // the panel's controls, placed in the form

  // The memo first: it is the first control to take the focus.
  std::string info;
  for (const std::string& line : AboutInfoLines()) {
    if (!info.empty()) info += "\r\n";
    info += line;
  }
  mmInfo = AddControl("EDIT", info, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                      WS_EX_CLIENTEDGE, px + 8, py + 96, 305, 137, akLeft | akTop | akRight | akBottom,
                      MakeFont("Courier New", 9, false, true));

  Image1 = AddControl("STATIC", "", SS_OWNERDRAW, 0, px + 8, py + 32, 32, 32);
  Image2 = AddControl("STATIC", "", SS_OWNERDRAW, 0, px + 43, py + 16, 32, 32);
  ProductName = AddControl("STATIC", "Product Name", SS_RIGHT, 0, px + 86, py + 16, 73, 17);
  Version = AddControl("STATIC", "Version", SS_RIGHT, 0, px + 86, py + 36, 73, 17);
  Copyright = AddControl("STATIC", "Copyright:", SS_RIGHT, 0, px + 8, py + 72, 57, 17, platform::kDefaultAnchors,
                         MakeFont("MS Sans Serif", 9));
  HFONT title = MakeFont("MS Sans Serif", 11, true);
  Label1 = AddControl("STATIC", kProductNameText, SS_LEFT, 0, px + 168, py + 16, 145, 17, platform::kDefaultAnchors, title);
  Label2 = AddControl("STATIC", kVersionText, SS_LEFT, 0, px + 168, py + 36, 145, 17, platform::kDefaultAnchors, title);
  Label3 = AddControl("STATIC", kMakerText, SS_LEFT, 0, px + 72, py + 72, 241, 17, platform::kDefaultAnchors,
                      MakeFont("MS Sans Serif", 9, true));
  for (HWND label : {Label1, Label2, Label3}) SetTextColour(label, kBlue);

  lbMainURL = AddControl("STATIC", kHomePageText, SS_LEFT | SS_NOTIFY, 0, 85, 256, 169, 17,
                         platform::kDefaultAnchors, MakeFont("MS Sans Serif", 10, true));
  SetHint(lbMainURL, "The main URL of homepage");
  OnClick(lbMainURL, [this] { lbMainURLClick(); });

  OKButton = AddControl("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 131, 287, 75, 25, akBottom);
  SetDefaultButton(OKButton);
  SetCancelButton(OKButton);
  SetModalResult(OKButton, platform::mrOk);
  return true;
}

void TAboutBox::lbMainURLClick() {
  char text[512] = {};
  ::GetWindowTextA(lbMainURL, text, sizeof text);
  if (ShellOpen) ShellOpen(text);
}

bool TAboutBox::Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_PAINT: {
      // Panel1: lowered outside, raised inside.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(Handle(), &ps);
      RECT r;
      ::GetWindowRect(Panel1, &r);
      ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&r), 2);
      ::DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      ::EndPaint(Handle(), &ps);
      result = 0;
      return true;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->hwndItem != Image1 && item->hwndItem != Image2) return false;
      ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
      // The 32 x 32 picture centred in its control.
      const int x = (item->rcItem.left + item->rcItem.right - 32) / 2;
      const int y = (item->rcItem.top + item->rcItem.bottom - 32) / 2;
      if (item->hwndItem == Image1)
        MarkupIcon(item->hDC, x, y);
      else
        TextIcon(item->hDC, x, y);
      result = TRUE;
      return true;
    }
    case WM_SETCURSOR:
      // The link shows the hand.
      if (reinterpret_cast<HWND>(wParam) == lbMainURL) {
        ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
        result = TRUE;
        return true;
      }
      return false;
    default:
      return false;
  }
}
