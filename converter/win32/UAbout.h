// The About box of Orvello.exe: product name, version, maker, a short
// information text and a link to the home page.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/win32/FormBase.h"

class TAboutBox : public platform::TWinForm {
 public:
  // Creates the (hidden) window, owned by `owner`; false when no window can
  // be made.
  bool Create(HWND owner = nullptr);

  HWND Panel1 = nullptr;  // its place; the form base draws its bevels
  HWND Image1 = nullptr;  // 32 x 32, 16 colours: a page of markup
  HWND Image2 = nullptr;  // 32 x 32, 16 colours: the page of text it becomes
  HWND ProductName = nullptr;
  HWND Version = nullptr;
  HWND Copyright = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND mmInfo = nullptr;
  HWND lbMainURL = nullptr;
  HWND OKButton = nullptr;  // default and cancel button: Enter and Esc close with mrOk

  // Hands the link's caption to the shell's "open"; the outcome is ignored.
  void lbMainURLClick();

  // The shell's "open" (ShellExecuteA); tests replace it.
  std::function<void(const std::string& address)> ShellOpen;

 protected:
  bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// The window road's About box; shown modally by the main window.
extern TAboutBox* AboutBox;
