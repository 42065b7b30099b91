#include "platform/win32/FormBase.h"

#include <commctrl.h>

#include <exception>

#include "platform/win32/Boxes.h"

namespace platform {

namespace {

std::string& Title() {
  static std::string title;
  return title;
}

// A dialog template with no controls: the controls are created afterwards,
// in design pixels rather than dialog units.
struct alignas(4) EmptyTemplate {
  DLGTEMPLATE dialog;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

}  // namespace

const std::string& WinApplicationTitle() { return Title(); }
void SetWinApplicationTitle(std::string title) { Title() = std::move(title); }

TWinForm::~TWinForm() {
  if (hwnd_ != nullptr) ::DestroyWindow(hwnd_);
  for (HFONT f : fonts_) ::DeleteObject(f);
}

double TWinForm::Scale() {
  static const double scale = [] {
    HDC dc = ::GetDC(nullptr);
    int dpi = dc != nullptr ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr) ::ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi / 96.0 : 1.0;
  }();
  return scale;
}

int TWinForm::Px(int designPixels) { return static_cast<int>(designPixels * Scale() + 0.5); }

bool TWinForm::CreateForm(const std::string& caption, DWORD style, int clientWidth, int clientHeight) {
  EmptyTemplate t{};
  t.dialog.style = style | DS_SETFOREGROUND;
  t.dialog.dwExtendedStyle = WS_EX_CONTROLPARENT;
  hwnd_ = ::CreateDialogIndirectParamA(::GetModuleHandleA(nullptr), &t.dialog, nullptr, &DialogProc,
                                       reinterpret_cast<LPARAM>(this));
  if (hwnd_ == nullptr) return false;
  ::SetWindowTextA(hwnd_, caption.c_str());
  clientDesign_ = {Px(clientWidth), Px(clientHeight)};
  RECT outer{0, 0, clientDesign_.cx, clientDesign_.cy};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  tips_ = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                            ::GetModuleHandleA(nullptr), nullptr);
  return true;
}

// The limits are kept as client sizes (the design's outer size less the
// design's frame), so that a thicker frame on this system does not eat into
// the controls' room.
void TWinForm::SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  minOuter_ = {Px(minWidth - kDesignFrameWidth), Px(minHeight - kDesignFrameHeight)};
  maxOuter_ = {maxWidth > 0 ? Px(maxWidth - kDesignFrameWidth) : 0,
               maxHeight > 0 ? Px(maxHeight - kDesignFrameHeight) : 0};
}

HWND TWinForm::AddControl(const char* cls, const std::string& text, DWORD style, DWORD exStyle, int left,
                          int top, int width, int height, WinAnchors anchors, HFONT font) {
  RECT r{Px(left), Px(top), Px(left) + Px(width), Px(top) + Px(height)};
  HWND control = ::CreateWindowExA(exStyle, cls, text.c_str(), style | WS_CHILD | WS_VISIBLE, r.left,
                                   r.top, r.right - r.left, r.bottom - r.top, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_++)),
                                   ::GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr) return nullptr;
  HFONT f = font != nullptr ? font : font_;
  if (f != nullptr) ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(f), FALSE);
  anchored_.push_back({control, r, anchors});
  return control;
}

HFONT TWinForm::MakeFont(const char* face, int points, bool bold, bool fixedPitch) {
  HDC dc = ::GetDC(nullptr);
  int dpi = dc != nullptr ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc != nullptr) ::ReleaseDC(nullptr, dc);
  HFONT f = ::CreateFontA(-::MulDiv(points, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                          FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          fixedPitch ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH | FF_SWISS, face);
  if (f != nullptr) fonts_.push_back(f);
  return f;
}

void TWinForm::SetHint(HWND control, const std::string& hint) {
  if (tips_ == nullptr) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = hwnd_;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = const_cast<char*>(hint.c_str());
  ::SendMessageA(tips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void TWinForm::SetDefaultButton(HWND button) {
  defaultButton_ = button;
  ::SendMessageA(hwnd_, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(button)), 0);
}

void TWinForm::Centre() {
  RECT r;
  ::GetWindowRect(hwnd_, &r);
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  const int w = r.right - r.left, h = r.bottom - r.top;
  ::SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWinForm::Show() {
  if (!::IsWindowVisible(hwnd_)) Centre();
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
    if (!::IsDialogMessageA(hwnd_, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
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

void TWinForm::Close(int result) {
  if (modal_)
    modalResult_ = result == mrNone ? mrCancel : result;
  else
    ::ShowWindow(hwnd_, SW_HIDE);
}

void TWinForm::Click(HWND control) {
  auto handler = clicks_.find(control);
  if (handler != clicks_.end()) Guarded(handler->second);
  auto result = modalResults_.find(control);
  if (result != modalResults_.end()) Close(result->second);
}

void TWinForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(e.what(), WinApplicationTitle());
  } catch (...) {
    ShowErrorBox("Unknown error", WinApplicationTitle());
  }
}

void TWinForm::ApplyAnchors() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  const int dw = client.right - clientDesign_.cx, dh = client.bottom - clientDesign_.cy;
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(anchored_.size()));
  for (const Anchored& a : anchored_) {
    RECT r = a.design;
    auto axis = [](LONG& lo, LONG& hi, bool first, bool second, int delta, int designExtent) {
      if (first && second) {
        hi += delta;
      } else if (second) {
        lo += delta;
        hi += delta;
      } else if (!first) {
        // Neither side: the centre keeps its fraction of the extent.
        const int size = hi - lo;
        const double centre = (lo + hi) / 2.0;
        const double moved = designExtent > 0 ? centre * (designExtent + delta) / designExtent : centre;
        lo = static_cast<LONG>(moved - size / 2.0 + 0.5);
        hi = lo + size;
      }
    };
    axis(r.left, r.right, a.anchors & akLeft, a.anchors & akRight, dw, clientDesign_.cx);
    axis(r.top, r.bottom, a.anchors & akTop, a.anchors & akBottom, dh, clientDesign_.cy);
    if (batch != nullptr)
      batch = ::DeferWindowPos(batch, a.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (batch != nullptr) ::EndDeferWindowPos(batch);
  ::InvalidateRect(hwnd_, nullptr, TRUE);
}

bool TWinForm::Message(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

INT_PTR CALLBACK TWinForm::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    auto* form = reinterpret_cast<TWinForm*>(lParam);
    form->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
    return FALSE;
  }
  auto* form = reinterpret_cast<TWinForm*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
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
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT frame{0, 0, 0, 0};
      ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(::GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)));
      const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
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
      ::SetTextColor(dc, colour->second);
      ::SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
    }
    default:
      return FALSE;
  }
}

}  // namespace platform
