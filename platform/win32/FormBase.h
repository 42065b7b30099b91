// The form of the window framework, on plain Win32.
//
// A form is a modeless dialog window (class "#32770", so the system gives it
// Tab and arrow navigation, a default button pressed by Enter and Esc sent as
// IDCANCEL) built from its description (platform/FormDesign.h): its controls
// are created one by one, with
// - geometry in design pixels, laid out for 96 dots per inch and scaled for
//   the screen (Px);
// - the dots per inch of the monitor the form is on, taken again when it
//   changes (WM_DPICHANGED: moved to another monitor, a setting changed):
//   places, sizes, fonts and size limits are made anew from the design and
//   the form takes the rectangle the system suggests;
// - anchors, by the one anchor rule (AnchorPlace), measured against the
//   form's client area or the panel that holds the control;
// - outer size limits, a default button, a cancel button, tool tips ("hints"),
//   the Tab key's order, fonts, colours, panels' bevels and pictures;
// and it gives
// - modal showing with a result: the other windows of the program take no
//   input until the form is closed, which hides it (it can be shown again);
// - errors that leave a creation or an event handler shown by the
//   framework's error display (ShowErrorBox with the application title), the
//   program going on (Guarded).
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/FormDesign.h"

namespace platform {

// The application title; boxes of the framework are captioned with it.
const std::string& WinApplicationTitle();
void SetWinApplicationTitle(std::string title);

class TWinForm {
 public:
  TWinForm() = default;
  virtual ~TWinForm();
  TWinForm(const TWinForm&) = delete;
  TWinForm& operator=(const TWinForm&) = delete;

  // Screen pixels per design pixel: the form's dots per inch / 96.
  double Scale() const;
  int Px(int designPixels) const;
  // The dots per inch the form is laid out for: its monitor's.
  int Dpi() const { return dpi_; }

  // Makes a control of kind Custom (an embedded browser): a child window of
  // `form` at `place`, client pixels of the form. Null: a plain placeholder.
  using CustomControl = std::function<HWND(const ControlDesign& design, HWND form, const RECT& place)>;

  // Creates the (hidden) form and all its controls from `design`; Control()
  // then finds them by name. Returns false when no window can be made.
  // A form with an `owner` (the window that shows it) stays above it, has no
  // taskbar button of its own and hands the activation back to it on closing.
  bool Build(const FormDesign& design, const CustomControl& custom = {}, HWND owner = nullptr);
  HWND Handle() const { return hwnd_; }
  // The control of that name made by Build; null when there is none.
  HWND Control(const std::string& name) const;

  // Creates the (hidden) form without controls: `style` of the window
  // (WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX...), a client area
  // of `clientWidth` x `clientHeight` design pixels. Build uses it.
  bool CreateForm(const std::string& caption, DWORD style, int clientWidth, int clientHeight,
                  HWND owner = nullptr);

  // Limits of the outer size in design pixels; 0 for a maximum means none.
  void SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);

  // A child control of window class `cls` with the next control id, placed
  // at design pixels of the client area and anchored; its font is the form's
  // unless `font` is given.
  HWND AddControl(const char* cls, const std::string& text, DWORD style, DWORD exStyle, int left,
                  int top, int width, int height, Anchors anchors = kDefaultAnchors,
                  HFONT font = nullptr);
  // The font of `design` at the form's resolution; owned by the form, made
  // anew when the resolution changes.
  HFONT MakeFont(const FontDesign& design);
  // The font of the controls that have none of their own; made by MakeFont.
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

  // Shows the form, modelessly: centred on the work area of its monitor when
  // its design says so and it was hidden. A form placed by its design was
  // moved into that work area when it was built.
  void Show();
  // Shows the form modally; returns the modal result once it is closed
  // (mrCancel when closed from the title bar or with Esc).
  int ShowModal();
  // Ends a modal showing with `result`.
  void Close(int result);
  bool Modal() const { return modal_; }
  // Presses `control` as a click would (its handler, then its modal result).
  void Click(HWND control);

  // Runs `handler`; an error that leaves it is shown as the framework does,
  // in a box owned by this form.
  void Guarded(const std::function<void()>& handler);

  // Colour of a static control's text (WM_CTLCOLORSTATIC); drawn as
  // ReadableTextColour makes it on the control's background.
  void SetTextColour(HWND control, COLORREF colour) { colours_[control].text = colour; }

 protected:
  // What a form adds to the dialog procedure: return true when handled.
  virtual bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Called when the form's close box or Esc asks it to close.
  virtual void CloseRequested() { Close(mrCancel); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
  void ApplyAnchors();
  // Centred on the work area of its monitor (FitOnScreen's rule after).
  void Centre();
  // Moved into the work area of its monitor, shrunk only if it must be.
  void FitOnScreen();
  void SetIcons();
  // Lays the form out anew for `dpi`: fonts, the controls' design places,
  // the client size and the size limits (the window's own size is the
  // caller's).
  void Rescale(int dpi);
  // clientDesign_ from the design at the form's resolution.
  void DesignClient();
  // The window's frame: its outer size less its client size.
  SIZE FrameSize() const;
  HWND AddDesigned(const ControlDesign& design, const CustomControl& custom);
  HWND Create(const char* cls, const std::string& text, DWORD style, DWORD exStyle, const RECT& r, HFONT font);
  void Anchor(HWND control, const RECT& design, const Rect& place, bool autoSize, int font, Anchors anchors,
              int parent);
  // `place` in screen pixels; a label sized to its caption `text` in `font`.
  RECT DesignRect(const std::string& text, const Rect& place, bool autoSize, HFONT font) const;
  HFONT CreateFontFor(const FontDesign& design) const;
  int FontIndex(HFONT font) const;
  void PaintPanels();
  bool DrawPicture(const DRAWITEMSTRUCT& item);

  struct Anchored {
    HWND control;
    Rect place;     // relative to its parent, design pixels
    bool autoSize;  // a label sized to its caption
    int font;       // index in fonts_; -1: the form's font
    RECT design;  // relative to its parent at design size, screen pixels
    Anchors anchors;
    int parent;   // index of the panel that holds it; -1: the client area
    RECT now;     // where the last layout put it, client pixels
  };
  struct StaticColours {
    COLORREF text = CLR_INVALID;  // CLR_INVALID: the window-text colour
    HBRUSH background = nullptr;  // null: the button face
    COLORREF backgroundColour = CLR_INVALID;
  };
  HWND hwnd_ = nullptr;
  HWND tips_ = nullptr;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  std::vector<HFONT> fonts_;
  std::vector<FontDesign> fontDesigns_;  // what each of fonts_ was made from
  std::vector<HBRUSH> brushes_;
  SIZE clientDesign_{};
  // The design's client size, or its outer size (frame included).
  Size designSize_{};
  bool designOuter_ = false;
  int designLimits_[4] = {};  // min width, min height, max width, max height
  std::vector<Anchored> anchored_;
  std::map<std::string, HWND> named_;
  std::vector<HWND> panels_;
  std::map<HWND, PictureDesign> pictures_;
  std::map<HWND, std::function<void()>> clicks_;
  std::map<HWND, int> modalResults_;
  std::map<HWND, StaticColours> colours_;
  std::string defaultName_;
  HWND defaultButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  int nextId_ = 100;
  SIZE minOuter_{}, maxOuter_{};
  bool centred_ = true;
  bool modal_ = false;
  int modalResult_ = mrNone;
};

}  // namespace platform
