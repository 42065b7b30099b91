/*
 * Builds the About window from its design, finds the control handles by name and passes the link's
 * caption to ShellOpen on a click. Create sets ShellOpen itself, so a replacement has to be
 * assigned after Create.
 */
#include "converter/win32/UAbout.h"

#include <shellapi.h>

#include "converter/forms/AboutBoxDesign.h"

TAboutBox* AboutBox = nullptr;

bool TAboutBox::Create(HWND owner) {
  if (!Build(AboutBoxDesign(), {}, owner)) return false;
  ShellOpen = [](const std::string& address) {
    ::ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
  };
  Panel1 = Control("Panel1");
  Image1 = Control("Image1");
  Image2 = Control("Image2");
  ProductName = Control("ProductName");
  Version = Control("Version");
  Copyright = Control("Copyright");
  Label1 = Control("Label1");
  Label2 = Control("Label2");
  Label3 = Control("Label3");
  mmInfo = Control("mmInfo");
  lbMainURL = Control("lbMainURL");
  OKButton = Control("OKButton");

  OnClick(lbMainURL, [this] { lbMainURLClick(); });
  return true;
}

void TAboutBox::lbMainURLClick() {
  // GetWindowTextA writes at most 511 bytes and a NUL here, so a longer caption is cut.
  char text[512] = {};
  ::GetWindowTextA(lbMainURL, text, sizeof text);
  if (ShellOpen) ShellOpen(text);
}

bool TAboutBox::Message(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  // The link shows the hand.
  if (msg == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == lbMainURL) {
    ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_HAND)));
    // TRUE ends the cursor handling, so no later step puts another shape back.
    result = TRUE;
    return true;
  }
  return false;
}
