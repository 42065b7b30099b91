// The embedded web browser on Windows: the system's WebBrowser control
// (Internet Explorer's, IWebBrowser2) hosted in a child window of ours by a
// small OLE container (BrowserSite).
//
// Life of the control:
// - created with the window that holds it: the host window is made at the
//   browser's place, the control is created in-process, given its site, and
//   activated in place inside the host window; it is made silent (no dialogs
//   of its own, a page's script errors among them);
// - sized to the host window whenever that changes;
// - UI-activated whenever the host window gets the focus (Tab, a click, the
//   window opening with it): the control then puts the focus into its page;
// - offered every key for a window inside the host before the dialog manager
//   sees it (MessageLoop.h): the control's in-place active object takes its
//   own (Ctrl+C, Ctrl+A, Ctrl+F, F5, Tab and Shift+Tab between the page's
//   links); a Tab it leaves, at the end of the page, moves the focus out to
//   the next (Shift: the previous) control of the window, through the dialog
//   manager; any other key it leaves goes on as any key does;
// - torn down when the host window is destroyed (with the window that holds
//   it), or by the destructor, whichever comes first: deactivated, closed
//   without saving, its site taken away and every reference released.
//
// OLE must be initialised on the thread (OleSession) for as long as the
// control lives.
#pragma once

#include <exdisp.h>
#include <ole2.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/win32/WebBrowserControl.h"

namespace platform {

class BrowserSite;

// OleInitialize for the life of this object.
class OleSession {
 public:
  // Throws platform::Exception when OLE cannot be initialised.
  OleSession();
  ~OleSession();
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
};

class TCppWebBrowser final : public WebBrowserControl {
 public:
  // Creates the control inside a new child window of `parent`, with control
  // id `id`, at `place` (in `parent`'s client pixels). The host window takes
  // part in the Tab order where it is created. Throws platform::Exception,
  // its message naming the step that failed and the system's error code,
  // when the control cannot be created (nothing is left behind then).
  // `createObject` makes the control's OLE object, handing the caller one
  // reference; by default the system's WebBrowser control (CoCreateInstance
  // of CLSID_WebBrowser). Tests pass one that wraps it, to see what is asked
  // of it.
  using ObjectFactory = std::function<HRESULT(IOleObject** object)>;
  TCppWebBrowser(HWND parent, const RECT& place, int id, const ObjectFactory& createObject = {});
  ~TCppWebBrowser() override;

  TCppWebBrowser(const TCppWebBrowser&) = delete;
  TCppWebBrowser& operator=(const TCppWebBrowser&) = delete;

  // Hands `path` to the control's Navigate as its URL, with the four optional
  // arguments (Flags, TargetFrameName, PostData, Headers) passed as omitted:
  // VT_ERROR variants holding DISP_E_PARAMNOTFOUND. Does not wait for the
  // page and ignores the result. Does nothing once torn down.
  void Navigate(const std::u16string& path) override;

  // The host window; null once it is destroyed.
  HWND Handle() const override { return host_; }
  // Moves and sizes the host window (parent's client pixels); the control
  // follows.
  void SetPlace(const RECT& place);
  // The control, for those who listen to its events or ask what it shows;
  // null once torn down. The pointer holds no reference of its own.
  IWebBrowser2* Control() const { return browser_; }
  // The control's site (its client site, in-place site and frame); null once
  // torn down. The pointer holds no reference of its own.
  BrowserSite* Site() const { return site_; }
  // The count that the control's last Release returned at teardown (0 when
  // the control went away with it); -1 before teardown.
  long FinalReleaseCount() const { return finalRelease_; }

  // Deactivates and closes the control and releases everything. Idempotent.
  void TearDown();

 private:
  static LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void FitControl();
  void UIActivate();
  bool OfferedKey(MSG& msg);
  void DestroyHost();

  HWND host_ = nullptr;
  BrowserSite* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IOleInPlaceObject* inPlace_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  long finalRelease_ = -1;
  bool activating_ = false;
};

// Where the system's browser control reads, per program file name, which
// version of Internet Explorer it renders as (HKCU or HKLM).
constexpr wchar_t kBrowserEmulationKey[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
// Internet Explorer 11's edge mode, whatever the page's !DOCTYPE; a page that
// asks for a mode of its own (X-UA-Compatible) still gets it.
constexpr unsigned long kBrowserEmulationIE11Edge = 11001;

// Makes the controls this program creates render as Internet Explorer 11
// does: sets the FEATURE_BROWSER_EMULATION value named after this program's
// file name (Brisvane.exe) under HKEY_CURRENT_USER to 11001, unless it is
// that already. Without it a hosted control renders in Internet Explorer 7's
// mode. The control reads the value when the first control of the process is
// made: call this before. Returns false when the value could not be written
// (the pages then show in the older mode; nothing else changes).
bool UseModernRendering();

// Creates the real control (a WebBrowserFactory).
std::unique_ptr<WebBrowserControl> CreateCppWebBrowser(HWND parent, const RECT& place, int id);

// The text's bytes in the ANSI code page as UTF-16 (each byte one character
// of that code page; a NUL byte stays a NUL).
std::u16string AnsiToUtf16(const std::string& bytes);

}  // namespace platform
