// The form of the window framework, on plain Win32.
//
// A form is a modeless dialog window (class "#32770", so the system gives it
// Tab and arrow navigation, a default button pressed by Enter and Esc sent as
// IDCANCEL) whose controls are created one by one, in Tab order, with:
// - geometry in design pixels, laid out for 96 dots per inch and scaled for
//   the screen (Px);
// - anchors: a control keeps its distance to the anchored edges of the form's
//   client area when the form is resized; a control anchored to neither side
//   of an axis keeps its centre at the same fraction of the client area;
// - outer size limits, a default button and a cancel button;
// - modal showing with a result: the other windows of the program take no
//   input until the form is closed, which hides it (it can be shown again);
// - errors that leave a creation or an event handler shown by the
//   framework's error display (ShowErrorBox with the application title), the
//   program going on (Guarded);
// - tool tips ("hints").
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

enum WinAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using WinAnchors = int;
inline constexpr WinAnchors kDefaultAnchors = akLeft | akTop;

// The frame of a sizeable window in the design at 96 dpi (see the Qt form
// base): outer sizes of the design less this frame give client sizes.
inline constexpr int kDesignFrameWidth = 8;
inline constexpr int kDesignFrameHeight = 27;

inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// The application title; boxes of the framework are captioned with it.
const std::string& WinApplicationTitle();
void SetWinApplicationTitle(std::string title);

class TWinForm {
 public:
  TWinForm() = default;
  virtual ~TWinForm();
  TWinForm(const TWinForm&) = delete;
  TWinForm& operator=(const TWinForm&) = delete;

  // Screen pixels per design pixel: the screen's dots per inch / 96.
  static double Scale();
  static int Px(int designPixels);

  // Creates the (hidden) form: `style` of the window (WS_CAPTION, WS_SYSMENU,
  // WS_THICKFRAME, WS_MINIMIZEBOX...), a client area of `clientWidth` x
  // `clientHeight` design pixels. Returns false when no window can be made.
  bool CreateForm(const std::string& caption, DWORD style, int clientWidth, int clientHeight);
  HWND Handle() const { return hwnd_; }

  // Limits of the outer size in design pixels; 0 for a maximum means none.
  void SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);

  // A child control of window class `cls` with the next control id, placed
  // and anchored; its font is the form's unless `font` is given.
  HWND AddControl(const char* cls, const std::string& text, DWORD style, DWORD exStyle, int left,
                  int top, int width, int height, WinAnchors anchors = kDefaultAnchors,
                  HFONT font = nullptr);
  // A font of `points` points at this screen's resolution; owned by the form.
  HFONT MakeFont(const char* face, int points, bool bold = false, bool fixedPitch = false);
  void SetFormFont(HFONT font) { font_ = font; }
  void SetHint(HWND control, const std::string& hint);

  void SetDefaultButton(HWND button);
  void SetCancelButton(HWND button) { cancelButton_ = button; }
  HWND DefaultButton() const { return defaultButton_; }
  HWND CancelButton() const { return cancelButton_; }
  // A press of `button` closes the form with `result` (after its handler).
  void SetModalResult(HWND button, int result) { modalResults_[button] = result; }
  // The handler of a click on `control` (a button, or a static with
  // SS_NOTIFY), guarded.
  void OnClick(HWND control, std::function<void()> handler) { clicks_[control] = std::move(handler); }

  // Shows the form centred on the screen, modelessly.
  void Show();
  // Shows the form modally; returns the modal result once it is closed
  // (mrCancel when closed from the title bar or with Esc).
  int ShowModal();
  // Ends a modal showing with `result`.
  void Close(int result);
  bool Modal() const { return modal_; }
  // Presses `control` as a click would (its handler, then its modal result).
  void Click(HWND control);

  // Runs `handler`; an error that leaves it is shown as the framework does.
  static void Guarded(const std::function<void()>& handler);

  // Colour of a static control's text (WM_CTLCOLORSTATIC).
  void SetTextColour(HWND control, COLORREF colour) { colours_[control] = colour; }

 protected:
  // What a form adds to the dialog procedure: return true when handled.
  virtual bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Called when the form's close box or Esc asks it to close.
  virtual void CloseRequested() { Close(mrCancel); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void ApplyAnchors();
  void Centre();

  struct Anchored {
    HWND control;
    RECT design;  // at the client size the form was made for, screen pixels
    WinAnchors anchors;
  };
  HWND hwnd_ = nullptr;
  HWND tips_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HFONT> fonts_;
  SIZE clientDesign_{};
  std::vector<Anchored> anchored_;
  std::map<HWND, std::function<void()>> clicks_;
  std::map<HWND, int> modalResults_;
  std::map<HWND, COLORREF> colours_;
  HWND defaultButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  int nextId_ = 100;
  SIZE minOuter_{}, maxOuter_{};
  bool modal_ = false;
  int modalResult_ = mrNone;
  bool shownOnce_ = false;
};

}  // namespace platform
