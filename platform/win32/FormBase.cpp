#include "platform/win32/FormBase.h"

#include <commctrl.h>

#include <exception>

#include "platform/BoxText.h"
#include "platform/win32/Boxes.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/resources/ResourceIds.h"

namespace platform {

namespace {

// A function-local static is constructed on first use, so the title can be read or set even while
// other static objects are being initialised.
std::string& Title() {
  static std::string title;
  return title;
}

// A dialog template with no controls: the controls are created afterwards,
// in design pixels rather than dialog units.
struct alignas(4) EmptyTemplate {
  DLGTEMPLATE dialog;
  // These three words must follow the DLGTEMPLATE directly in memory; zero means no menu, the
  // system's dialog class and an empty title. CreateForm sets the caption afterwards.
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

// Windows 10's functions for windows at the dots per inch of their own
// monitor; absent on Windows 7, where the system's setting holds for every
// window.
template <typename F>
F User32(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), name)));
}

// WM_DPICHANGED: wParam's low word the new dots per inch, lParam the
// rectangle the system suggests for the window.
constexpr UINT kDpiChanged = 0x02E0;

// The dots per inch of `window`'s monitor; the system's setting where the
// system has no per-monitor setting.
int WindowDpi(HWND window) {
  static const auto dpiForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (dpiForWindow != nullptr && window != nullptr) {
    const UINT dpi = dpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC dc = ::GetDC(nullptr);
  const int dpi = dc != nullptr ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc != nullptr) ::ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

std::string TextOf(HWND window) {
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The font index of a control that takes no font (a custom control).
constexpr int kNoFont = -2;

}  // namespace

const std::string& WinApplicationTitle() { return Title(); }
void SetWinApplicationTitle(std::string title) { Title() = std::move(title); }

// The window goes first, so that no control still uses a font or brush when it is deleted. The
// tool tip window is owned by the form and is destroyed with it. Messages sent during this
// destruction reach TWinForm's own Message, since the derived part of the object is already gone.
TWinForm::~TWinForm() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
  for (HFONT f : fonts_) ::DeleteObject(f);
  for (HBRUSH b : brushes_) ::DeleteObject(b);
}

double TWinForm::Scale() const { return DesignScale(dpi_); }

int TWinForm::Px(int designPixels) const { return ScaledPixels(designPixels, Scale()); }

bool TWinForm::CreateForm(const std::string& caption, DWORD style, int clientWidth, int clientHeight,
                          HWND owner) {
  EmptyTemplate t{};
  t.dialog.style = style | DS_SETFOREGROUND;
  t.dialog.dwExtendedStyle = WS_EX_CONTROLPARENT;
  hwnd_ = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), &t.dialog, owner, &DialogProc,
                                       reinterpret_cast<LPARAM>(this));
  if (hwnd_ == nullptr) return false;
  ::SetWindowTextA(hwnd_, caption.c_str());
  dpi_ = WindowDpi(hwnd_);
  designSize_ = {clientWidth, clientHeight};
  designOuter_ = false;
  clientDesign_ = {Px(clientWidth), Px(clientHeight)};
  const SIZE frame = FrameSize();
  ::SetWindowPos(hwnd_, nullptr, 0, 0, clientDesign_.cx + frame.cx, clientDesign_.cy + frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetIcons();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  tips_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                            ::GetModuleHandleA(nullptr), nullptr);
  return true;
}

bool TWinForm::Build(const FormDesign& design, const CustomControl& custom, HWND owner) {
  DWORD style = (design.mainWindow ? WS_OVERLAPPED : WS_POPUP) | WS_CAPTION | WS_SYSMENU;
  if (design.sizeable) style |= WS_THICKFRAME;
  if (design.minimizeButton) style |= WS_MINIMIZEBOX;
  if (design.maximizeButton) style |= WS_MAXIMIZEBOX;
  const Size client = DesignClientSize(design);
  if (!CreateForm(design.caption, style, client.width, client.height, owner)) return false;
  if (design.mainWindow)
    ::SetWindowLongPtrA(hwnd_, GWL_EXSTYLE, ::GetWindowLongPtrA(hwnd_, GWL_EXSTYLE) | WS_EX_APPWINDOW);
  centred_ = design.centred;
  if (!design.centred) {
    // Placed by its frame: the outer size is the frame's, whatever this
    // system's frame is.
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    int width = 0, height = 0;
    if (design.outerSize) {
      width = Px(design.size.width);
      height = Px(design.size.height);
      designSize_ = design.size;
      designOuter_ = true;
    } else {
      flags |= SWP_NOSIZE;
    }
    ::SetWindowPos(hwnd_, nullptr, Px(design.position.x), Px(design.position.y), width, height, flags);
    RECT r;
    ::GetClientRect(hwnd_, &r);
    clientDesign_ = {r.right, r.bottom};
    // Within the work area of its monitor: moved, and shrunk only if it must
    // be (the anchors then place the controls in the smaller window).
    FitOnScreen();
  }
  SetOuterSizeLimits(design.minWidth, design.minHeight, design.maxWidth, design.maxHeight);
  if (!design.font.face.empty()) SetFormFont(MakeFont(design.font));
  defaultName_ = design.defaultButton;

  for (const ControlDesign& c : design.controls) {
    HWND control = AddDesigned(c, custom);
    if (control == nullptr) return false;
    named_[c.name] = control;
  }
  // The Tab key follows the order of the windows: put the focusable ones in
  // the designed order, one after the other.
  HWND previous = nullptr;
  for (const std::string& name : design.TabOrder()) {
    HWND control = Control(name);
    if (previous != nullptr)
      ::SetWindowPos(control, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control;
  }
  if (!design.defaultButton.empty()) SetDefaultButton(Control(design.defaultButton));
  if (!design.cancelButton.empty()) SetCancelButton(Control(design.cancelButton));
  return true;
}

// The program's icon (its resources' icon group) in the title bar and in
// Alt+Tab, each at the size the system draws it; a program without one keeps
// the system's.
void TWinForm::SetIcons() {
  HINSTANCE self = ::GetModuleHandleA(nullptr);
  if (::FindResourceA(self, MAKEINTRESOURCEA(ORV_ICON_ID), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */) == nullptr)
    return;
  const struct {
    WPARAM which;
    int cx, cy;
  } icons[] = {{ICON_BIG, SM_CXICON, SM_CYICON}, {ICON_SMALL, SM_CXSMICON, SM_CYSMICON}};
  for (const auto& icon : icons) {
    HANDLE image = ::LoadImageA(self, MAKEINTRESOURCEA(ORV_ICON_ID), IMAGE_ICON, ::GetSystemMetrics(icon.cx),
                                ::GetSystemMetrics(icon.cy), LR_SHARED);
    if (image != nullptr) ::SendMessageA(hwnd_, WM_SETICON, icon.which, reinterpret_cast<LPARAM>(image));
  }
}

HWND TWinForm::Control(const std::string& name) const {
  auto found = named_.find(name);
  return found != named_.end() ? found->second : nullptr;
}

namespace {

// A memo given the focus by the dialog manager (when the form opens, or with
// Tab) keeps its caret and scroll position, as the framework's memos do: the
// dialog manager would select all of an edit control's text, which scrolls
// its end into view.
LRESULT CALLBACK MemoKeepsSelection(HWND memo, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // Without this flag in the answer the dialog manager does not send its select-all to the memo;
  // the other flags pass unchanged.
  if (msg == WM_GETDLGCODE) return ::DefSubclassProc(memo, msg, wParam, lParam) & ~LRESULT{DLGC_HASSETSEL};
  return ::DefSubclassProc(memo, msg, wParam, lParam);
}

// CLR_INVALID stands for "no colour of its own", which Dispatch tests before setting a text
// colour. System colours are read at the time of the call, so a control keeps the value it was
// created with.
COLORREF ColourRef(const Colour& colour) {
  switch (colour.kind) {
    case Colour::Fixed:
      return RGB(colour.rgb.r, colour.rgb.g, colour.rgb.b);
    case Colour::BtnFace:
      return ::GetSysColor(COLOR_BTNFACE);
    case Colour::InactiveCaptionText:
      return ::GetSysColor(COLOR_INACTIVECAPTIONTEXT);
    case Colour::Default:
      break;
  }
  return CLR_INVALID;
}

}  // namespace

HWND TWinForm::AddDesigned(const ControlDesign& c, const CustomControl& custom) {
  // The place relative to the parent, and the parent's offset in the client
  // area: a panel only draws its bevel, its controls are the form's.
  int parent = -1;
  POINT offset{0, 0};
  if (!c.parent.empty()) {
    HWND panel = Control(c.parent);
    for (std::size_t i = 0; i < anchored_.size(); ++i)
      if (anchored_[i].control == panel) parent = static_cast<int>(i);
    if (parent >= 0) offset = {anchored_[parent].now.left, anchored_[parent].now.top};
  }
  Rect place = c.place;
  HFONT font = c.font.face.empty() ? font_ : MakeFont(c.font);
  DWORD style = c.tabOrder >= 0 ? WS_TABSTOP : 0;
  const char* cls = "STATIC";
  DWORD exStyle = 0;
  std::string text = c.caption;
  switch (c.kind) {
    case ControlKind::Label:
      style |= c.alignment == Alignment::Centre ? SS_CENTER : c.alignment == Alignment::Right ? SS_RIGHT : SS_LEFT;
      if (c.clickable) style |= SS_NOTIFY;
      break;
    case ControlKind::Edit:
      cls = "EDIT";
      style |= ES_AUTOHSCROLL | (c.readOnly ? ES_READONLY : 0);
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Button:
      cls = "BUTTON";
      style |= c.name == defaultName_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      break;
    case ControlKind::Memo: {
      cls = "EDIT";
      style |= ES_MULTILINE | ES_AUTOVSCROLL | (c.readOnly ? ES_READONLY : 0);
      if (c.scrollBars != ScrollBars::None) style |= WS_VSCROLL;
      if (c.scrollBars == ScrollBars::Both) style |= ES_AUTOHSCROLL | WS_HSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      text.clear();
      for (const std::string& line : c.lines) text += (text.empty() ? "" : "\r\n") + line;
      break;
    }
    case ControlKind::Panel:
      break;
    case ControlKind::Picture:
      style |= SS_OWNERDRAW;
      text.clear();
      break;
    case ControlKind::ListBox:
      cls = "LISTBOX";
      style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      text.clear();
      break;
    case ControlKind::ComboBox:
      cls = "COMBOBOX";
      style |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;
      // The window's height includes the dropped-down list.
      place.height += 150;
      break;
    case ControlKind::CheckBox:
      cls = "BUTTON";
      style |= BS_AUTOCHECKBOX;
      break;
    case ControlKind::Custom:
      break;
  }
  const bool autoSize = c.kind == ControlKind::Label && c.autoSize;
  const RECT design = DesignRect(text, place, autoSize, font);
  RECT r = design;
  ::OffsetRect(&r, offset.x, offset.y);
  HWND control = nullptr;
  if (c.kind == ControlKind::Custom && custom) {
    control = custom(c, hwnd_, r);
    if (control != nullptr) {
      ::SetWindowLongPtrA(control, GWLP_ID, nextId_++);
      if (c.tabOrder >= 0)
        ::SetWindowLongPtrA(control, GWL_STYLE, ::GetWindowLongPtrA(control, GWL_STYLE) | WS_TABSTOP);
    }
  } else {
    control = Create(cls, text, style, exStyle, r, font);
  }
  if (control == nullptr) return nullptr;
  if (c.kind == ControlKind::ComboBox) ::SetWindowTextA(control, c.caption.c_str());
  if (c.kind == ControlKind::Memo) ::SetWindowSubclass(control, &MemoKeepsSelection, 1, 0);
  if (c.kind == ControlKind::Panel) {
    // The form draws its bevels (WM_PAINT); the window only holds its place.
    ::ShowWindow(control, SW_HIDE);
    panels_.push_back(control);
  }
  if (c.kind == ControlKind::Picture) pictures_[control] = c.picture;
  if (!c.hint.empty()) SetHint(control, c.hint);
  if (c.textColour.kind != Colour::Default) colours_[control].text = ColourRef(c.textColour);
  if (c.background.kind != Colour::Default) {
    const COLORREF background = ColourRef(c.background);
    HBRUSH brush = ::CreateSolidBrush(background);
    brushes_.push_back(brush);
    colours_[control].background = brush;
    colours_[control].backgroundColour = background;
  }
  if (c.modalResult != mrNone) SetModalResult(control, c.modalResult);
  const int fontIndex = c.kind == ControlKind::Custom && custom ? kNoFont : c.font.face.empty() ? -1 : FontIndex(font);
  Anchor(control, design, place, autoSize, fontIndex, c.anchors, parent);
  return control;
}

// Ids count up from 100, clear of the dialog manager's own IDOK (1) and IDCANCEL (2). Dispatch
// relies on this: no control made here can be mistaken for Esc.
HWND TWinForm::Create(const char* cls, const std::string& text, DWORD style, DWORD exStyle, const RECT& r,
                      HFONT font) {
  HWND control = ::CreateWindowExA(exStyle, cls, text.c_str(), style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)),
                                   ::GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  // Falls back to the form's font; if there is none either, the control keeps the system's font.
  HFONT f = font != nullptr ? font : font_;
  if (f != nullptr) ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  return control;
}

RECT TWinForm::DesignRect(const std::string& text, const Rect& place, bool autoSize, HFONT font) const {
  RECT r{Px(place.left), Px(place.top), Px(place.left) + Px(place.width), Px(place.top) + Px(place.height)};
  if (autoSize) {
    // Sized to its caption in its font.
    HDC dc = ::GetDC(hwnd_);
    HGDIOBJ old = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd_, dc);
    r.right = r.left + extent.cx;
    r.bottom = r.top + extent.cy;
  }
  return r;
}

int TWinForm::FontIndex(HFONT font) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return static_cast<int>(i);
  return -1;
}

void TWinForm::Anchor(HWND control, const RECT& design, const Rect& place, bool autoSize, int font,
                      Anchors anchors, int parent) {
  RECT now = design;
  if (parent >= 0) ::OffsetRect(&now, anchored_[parent].now.left, anchored_[parent].now.top);
  anchored_.push_back({control, place, autoSize, font, design, anchors, parent, now});
}

// The limits are kept as client sizes (the design's outer size less the
// design's frame), so that a thicker frame on this system does not eat into
// the controls' room.
void TWinForm::SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  designLimits_[0] = minWidth;
  designLimits_[1] = minHeight;
  designLimits_[2] = maxWidth;
  designLimits_[3] = maxHeight;
  minOuter_ = {minWidth > 0 ? Px(minWidth - kDesignFrameWidth) : 0,
               minHeight > 0 ? Px(minHeight - kDesignFrameHeight) : 0};
  maxOuter_ = {maxWidth > 0 ? Px(maxWidth - kDesignFrameWidth) : 0,
               maxHeight > 0 ? Px(maxHeight - kDesignFrameHeight) : 0};
}

HWND TWinForm::AddControl(const char* cls, const std::string& text, DWORD style, DWORD exStyle, int left,
                          int top, int width, int height, Anchors anchors, HFONT font) {
  const Rect place{left, top, width, height};
  const RECT r = DesignRect(text, place, false, font);
  HWND control = Create(cls, text, style, exStyle, r, font);
  if (control != nullptr) Anchor(control, r, place, false, font != nullptr ? FontIndex(font) : -1, anchors, -1);
  return control;
}

HFONT TWinForm::MakeFont(const FontDesign& design) {
  HFONT f = CreateFontFor(design);
  if (f != nullptr) {
    fonts_.push_back(f);
    fontDesigns_.push_back(design);
  }
  return f;
}

HFONT TWinForm::CreateFontFor(const FontDesign& design) const {
  const int height = design.points > 0 ? -::MulDiv(design.points, dpi_, 72) : -Px(design.pixels);
  const bool modern = design.fixedPitch || design.family == FontDesign::Modern;
  HFONT f = ::CreateFontA(height, 0, 0, 0, design.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          (design.fixedPitch ? FIXED_PITCH : DEFAULT_PITCH) | (modern ? FF_MODERN : FF_SWISS),
                          design.face.c_str());
  return f;
}

SIZE TWinForm::FrameSize() const {
  // The frame the window has, once it has a client area: what the system
  // draws, whatever its metrics say for this resolution.
  RECT outer, client;
  if (::GetWindowRect(hwnd_, &outer) && ::GetClientRect(hwnd_, &client) && client.right > 0 && client.bottom > 0)
    return {outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
  static const auto adjustForDpi = User32<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, 0, 0};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_EXSTYLE));
  if (adjustForDpi == nullptr || !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi_)))
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void TWinForm::Rescale(int dpi) {
  dpi_ = dpi;
  // The fonts anew, then the controls take them, then the old ones go.
  const int formFont = FontIndex(font_);
  std::vector<HFONT> old;
  for (std::size_t i = 0; i < fonts_.size(); ++i) {
    HFONT f = CreateFontFor(fontDesigns_[i]);
    if (f == nullptr) continue;
    old.push_back(fonts_[i]);
    fonts_[i] = f;
  }
  if (formFont >= 0) font_ = fonts_[formFont];
  for (Anchored& a : anchored_) {
    HFONT f = a.font >= 0 ? fonts_[a.font] : a.font == kNoFont ? nullptr : font_;
    if (f != nullptr) ::SendMessageA(a.control, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
    a.design = DesignRect(a.autoSize ? TextOf(a.control) : std::string(), a.place, a.autoSize, f);
  }
  for (HFONT f : old) ::DeleteObject(f);
  DesignClient();
  SetOuterSizeLimits(designLimits_[0], designLimits_[1], designLimits_[2], designLimits_[3]);
}

void TWinForm::DesignClient() {
  if (designOuter_) {
    const SIZE frame = FrameSize();
    clientDesign_ = {Px(designSize_.width) - frame.cx, Px(designSize_.height) - frame.cy};
  } else {
    clientDesign_ = {Px(designSize_.width), Px(designSize_.height)};
  }
}

void TWinForm::SetHint(HWND control, const std::string& hint) {
  if (tips_ == nullptr) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  // The tool is identified by the control's window handle, and the tool tip watches that window's
  // mouse messages itself, so the form need not relay them.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  // The cast only satisfies the structure's non-const field; adding a tool does not write to the
  // text.
  info.lpszText = const_cast<char*>(hint.c_str());
  ::SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Tells the dialog manager by id which button Enter presses, so the button must already exist and
// carry its id.
void TWinForm::SetDefaultButton(HWND button) {
  defaultButton_ = button;
  ::SendMessageA(hwnd_, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(button)), 0);
}

namespace {

// The work area (the screen less the taskbar) of the monitor `window` is on,
// or nearest to.
Rect WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) work = info.rcWork;
  return {work.left, work.top, work.right - work.left, work.bottom - work.top};
}

Rect OuterOf(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Place(HWND window, const Rect& from, const Rect& to) {
  if (to == from) return;
  const UINT size = to.width == from.width && to.height == from.height ? SWP_NOSIZE : 0;
  ::SetWindowPos(window, nullptr, to.left, to.top, to.width, to.height, size | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void TWinForm::Centre() {
  const Rect outer = OuterOf(hwnd_);
  Place(hwnd_, outer, CentreInArea(outer, WorkAreaOf(hwnd_)));
}

void TWinForm::FitOnScreen() {
  const Rect outer = OuterOf(hwnd_);
  Place(hwnd_, outer, FitIntoArea(outer, WorkAreaOf(hwnd_)));
}

void TWinForm::Show() {
  // A visible form stays where the user moved it; one that was hidden is centred again.
  if (centred_ && !::IsWindowVisible(hwnd_)) Centre();
  ::ShowWindow(hwnd_, SW_SHOW);
}

int TWinForm::ShowModal() {
  // The other windows of the program wait, as under a modal dialog.
  std::vector<HWND> disabled;
  struct Collect {
    HWND self;
    std::vector<HWND>* list;
  } collect{hwnd_, &disabled};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Collect*>(p);
        if (w != c->self && ::IsWindowVisible(w) && ::IsWindowEnabled(w)) c->list->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&collect));
  for (HWND w : disabled) ::EnableWindow(w, FALSE);
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  ::SetForegroundWindow(hwnd_);
  MSG msg;
  bool quit = false;
  while (modalResult_ == mrNone) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      if (!quit) modalResult_ = mrCancel;
      break;
    }
    HandleFormMessage(hwnd_, msg);
  }
  for (HWND w : disabled) ::EnableWindow(w, TRUE);
  ::ShowWindow(hwnd_, SW_HIDE);
  modal_ = false;
  if (quit) {
    ::PostQuitMessage(static_cast<int>(msg.wParam));
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
  }
  return modalResult_;
}

// In a modal showing this only records the result; ShowModal hides the form once the current
// message is done. mrNone becomes mrCancel because it would keep the loop running. A modeless form
// is hidden at once and the result is dropped.
void TWinForm::Close(int result) {
  if (modal_)
    modalResult_ = result == mrNone ? mrCancel : result;
  else
    ::ShowWindow(hwnd_, SW_HIDE);
}

// Guarded absorbs a handler's error, so the button's modal result is applied even then. It also
// replaces a result that the handler itself gave to Close.
void TWinForm::Click(HWND control) {
  auto handler = clicks_.find(control);
  if (handler != clicks_.end()) Guarded(handler->second);
  auto result = modalResults_.find(control);
  if (result != modalResults_.end()) Close(result->second);
}

void TWinForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowErrorBox(HandledErrorMessage(), WinApplicationTitle(), hwnd_);
  }
}

// Each place is worked out from the design rectangle, not from the previous place, so rounding
// does not add up over many resizes.
void TWinForm::ApplyAnchors() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const Size clientDesign{clientDesign_.cx, clientDesign_.cy};
  // Gathers the moves so that the controls change place together instead of one after the other.
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(anchored_.size()));
  // Panels come before the controls they hold, so a panel has its new place
  // before the controls on it are placed.
  for (Anchored& a : anchored_) {
    Size parentDesign = clientDesign;
    Size parent{client.right, client.bottom};
    POINT offset{0, 0};
    if (a.parent >= 0) {
      const Anchored& panel = anchored_[a.parent];
      // For a control on a panel the panel takes the role of the client area: its designed size
      // against its present one.
      parentDesign = {panel.design.right - panel.design.left, panel.design.bottom - panel.design.top};
      parent = {panel.now.right - panel.now.left, panel.now.bottom - panel.now.top};
      offset = {panel.now.left, panel.now.top};
    }
    const Rect design{a.design.left, a.design.top, a.design.right - a.design.left, a.design.bottom - a.design.top};
    const Rect r = AnchorPlace(design, parentDesign, parent, a.anchors);
    // AnchorPlace answers relative to the parent; the offset turns that into client coordinates.
    a.now = {offset.x + r.left, offset.y + r.top, offset.x + r.left + r.width, offset.y + r.top + r.height};
    // DeferWindowPos may return a different handle, which the next call must use; after a failure
    // it is null and the batch must not be ended.
    if (batch != nullptr)
      batch = ::DeferWindowPos(batch, a.control, nullptr, a.now.left, a.now.top, r.width, r.height,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The full repaint that follows is needed because the bevels are drawn on the form itself and
  // would otherwise remain at their old places.
  if (batch != nullptr) ::EndDeferWindowPos(batch);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

void TWinForm::PaintPanels() {
  // Each panel: lowered outside, raised inside.
  PAINTSTRUCT ps;
  // BeginPaint also marks the area as painted; without it Windows would go on sending WM_PAINT.
  HDC dc = ::BeginPaint(hwnd_, &ps);
  for (HWND panel : panels_) {
    // A hidden window still has a rectangle, and ApplyAnchors keeps it up to date. It is read in
    // screen coordinates and mapped to the client area as two corner points.
    RECT r;
    ::GetWindowRect(panel, &r);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    ::DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  }
  ::EndPaint(hwnd_, &ps);
}

namespace {

// Points are offsets from x, y. A polygon is closed and filled; other kinds are drawn as an open
// line through the points. The old pen and brush are selected back first, since an object must not
// be deleted while a context holds it.
void DrawShape(HDC dc, const Shape& shape, int x, int y) {
  HPEN pen = ::CreatePen(PS_SOLID, shape.penWidth, RGB(shape.pen.r, shape.pen.g, shape.pen.b));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  std::vector<POINT> points;
  for (const Point& p : shape.points) points.push_back({x + p.x, y + p.y});
  if (shape.kind == Shape::Polygon) {
    HBRUSH brush = ::CreateSolidBrush(RGB(shape.brush.r, shape.brush.g, shape.brush.b));
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    ::Polygon(dc, points.data(), static_cast<int>(points.size()));
    ::SelectObject(dc, oldBrush);
    ::DeleteObject(brush);
  } else if (!points.empty()) {
    ::MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (std::size_t i = 1; i < points.size(); ++i) ::LineTo(dc, points[i].x, points[i].y);
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
}

}  // namespace

// False for a control without a picture, so that Dispatch reports the message as not handled.
bool TWinForm::DrawPicture(const DRAWITEMSTRUCT& item) {
  auto picture = pictures_.find(item.hwndItem);
  if (picture == pictures_.end()) return false;
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  // The picture centred in its control.
  const int x = (item.rcItem.left + item.rcItem.right - picture->second.width) / 2;
  // In a control from 0 to 100, a picture 32 high starts at (0 + 100 - 32) / 2 = 34.
  const int y = (item.rcItem.top + item.rcItem.bottom - picture->second.height) / 2;
  for (const Shape& shape : picture->second.shapes) DrawShape(item.hDC, shape, x, y);
  return true;
}

// The default handles nothing, which leaves each message to Dispatch's own cases.
bool TWinForm::Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

INT_PTR CALLBACK TWinForm::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* form = reinterpret_cast<TWinForm*>(lParam);
    // Set here as well as in CreateForm, because messages can reach Dispatch before the creating
    // call has returned.
    form->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    // FALSE tells the dialog manager not to set the focus itself; no controls exist yet.
    return FALSE;
  }
  auto* form = reinterpret_cast<TWinForm*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  // Messages that come before WM_INITDIALOG find no form pointer and get the default handling.
  return form != nullptr ? form->Dispatch(msg, wParam, lParam) : FALSE;
}

INT_PTR TWinForm::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (Message(msg, wParam, lParam, result)) {
    // The dialog manager takes a few answers from the procedure's return
    // value itself (a colour message's brush); the rest from DWLP_MSGRESULT.
    if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
        msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON)
      return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
  }
  switch (msg) {
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      if (control == nullptr && LOWORD(wParam) == IDCANCEL) {
        // Esc: the cancel button, if the form has one.
        if (cancelButton_ != nullptr) Click(cancelButton_);
        return TRUE;
      }
      if (control != nullptr && (code == BN_CLICKED || code == STN_CLICKED) && clicks_.count(control) +
                                                                                  modalResults_.count(control)) {
        Click(control);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      // The close box, or Esc in a multi-line edit.
      if (cancelButton_ != nullptr)
        Click(cancelButton_);
      else
        CloseRequested();
      return TRUE;
    case WM_SIZE:
      ApplyAnchors();
      return TRUE;
    case kDpiChanged: {
      // Moved to a monitor of another resolution, or the setting changed:
      // laid out anew from the design, in the rectangle the system suggests.
      Rescale(LOWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      // A form sized by its frame: its design client area in the frame it
      // has now.
      DesignClient();
      ApplyAnchors();
      return TRUE;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      const SIZE frame = FrameSize();
      const int fw = frame.cx, fh = frame.cy;
      if (minOuter_.cx > 0) info->ptMinTrackSize.x = minOuter_.cx + fw;
      if (minOuter_.cy > 0) info->ptMinTrackSize.y = minOuter_.cy + fh;
      if (maxOuter_.cx > 0) info->ptMaxTrackSize.x = maxOuter_.cx + fw;
      if (maxOuter_.cy > 0) info->ptMaxTrackSize.y = maxOuter_.cy + fh;
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      auto colour = colours_.find(reinterpret_cast<HWND>(lParam));
      if (colour == colours_.end()) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The designed colours, made readable on each other.
      const COLORREF text = colour->second.text != CLR_INVALID ? colour->second.text : ::GetSysColor(COLOR_WINDOWTEXT);
      const COLORREF background = colour->second.backgroundColour != CLR_INVALID ? colour->second.backgroundColour
                                                                                 : ::GetSysColor(COLOR_BTNFACE);
      const Rgb readable =
          ReadableTextColour(Rgb{GetRValue(text), GetGValue(text), GetBValue(text)},
                             Rgb{GetRValue(background), GetGValue(background), GetBValue(background)});
      ::SetTextColor(dc, RGB(readable.r, readable.g, readable.b));
      ::SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<INT_PTR>(colour->second.background != nullptr ? colour->second.background
                                                                           : ::GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_PAINT:
      if (panels_.empty()) return FALSE;
      PaintPanels();
      return TRUE;
    case WM_DRAWITEM:
      if (!DrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return FALSE;
      ::SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace platform
