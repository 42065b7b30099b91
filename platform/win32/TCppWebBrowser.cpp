#include "platform/win32/TCppWebBrowser.h"

#include <oleauto.h>

#include <cstdio>
#include <string>

#include "platform/Exception.h"
#include "platform/win32/BrowserSite.h"
#include "platform/win32/MessageLoop.h"

namespace platform {

namespace {

constexpr char kHostClass[] = "TCppWebBrowser";

[[noreturn]] void Fail(const char* step, HRESULT code) {
  char text[160];
  // The code is printed as eight hex digits: E_FAIL in step DoVerb reads "(DoVerb: error
  // 0x80004005)".
  std::snprintf(text, sizeof text, "The web browser control could not be created (%s: error 0x%08lX)", step,
                static_cast<unsigned long>(code));
  throw Exception(text);
}

void RegisterHostClass(WNDPROC proc) {
  WNDCLASSEXA cls{};
  cls.cbSize = sizeof cls;
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  // The class outlives any one browser, so a second control finds it registered and leaves here.
  if (::GetClassInfoExA(instance, kHostClass, &cls)) return;
  cls.cbSize = sizeof cls;
  cls.style = 0;
  cls.lpfnWndProc = proc;
  cls.hInstance = instance;
  cls.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = kHostClass;
  ::RegisterClassExA(&cls);
}

template <typename T>
void ReleaseAndClear(T*& p) {
  if (p != nullptr) {
    T* q = p;
    // Cleared before Release, so code that comes back here during the release finds null and
    // cannot release twice.
    p = nullptr;
    q->Release();
  }
}

}  // namespace

OleSession::OleSession() {
  // S_FALSE (already initialised on this thread) counts as success and still needs its own
  // OleUninitialize. If this throws, the destructor does not run, so the calls stay balanced.
  const HRESULT hr = ::OleInitialize(nullptr);
  if (FAILED(hr)) Fail("OleInitialize", hr);
}

OleSession::~OleSession() { ::OleUninitialize(); }

TCppWebBrowser::TCppWebBrowser(HWND parent, const RECT& place, int id, const ObjectFactory& createObject) {
  RegisterHostClass(&HostProc);
  host_ = ::CreateWindowExA(0, kHostClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, place.left,
                            place.top, place.right - place.left, place.bottom - place.top, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr), nullptr);
  if (host_ == nullptr) Fail("CreateWindowEx", HRESULT_FROM_WIN32(::GetLastError()));
  ::SetWindowLongPtrA(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  HWND frame = ::GetAncestor(parent, GA_ROOT);
  site_ = new BrowserSite(host_, frame != nullptr ? frame : parent);

  // From here on a failure takes down what was built before it.
  auto fail = [this](const char* step, HRESULT code) {
    TearDown();
    DestroyHost();
    Fail(step, code);
  };
  HRESULT hr = createObject ? createObject(&object_)
                            : ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                                 reinterpret_cast<void**>(&object_));
  if (SUCCEEDED(hr) && object_ == nullptr) hr = E_POINTER;
  if (FAILED(hr)) fail("CoCreateInstance", hr);
  hr = object_->SetClientSite(site_);
  if (FAILED(hr)) fail("SetClientSite", hr);
  // A contained object: its references do not keep it running on their own.
  hr = ::OleSetContainedObject(object_, TRUE);
  if (FAILED(hr)) fail("OleSetContainedObject", hr);
  RECT inside;
  ::GetClientRect(host_, &inside);
  hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, host_, &inside);
  if (FAILED(hr)) fail("DoVerb", hr);
  hr = object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_));
  if (FAILED(hr)) fail("IWebBrowser2", hr);
  // No dialogs of the control's own: a page's script errors, its questions
  // about certificates or downloads stay unasked (a page that fails shows
  // what it can). Best effort: a control without it still shows pages.
  browser_->put_Silent(VARIANT_TRUE);
  // Only for sizing: a control without it keeps the place it was given.
  if (FAILED(object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace_))))
    inPlace_ = nullptr;
}

TCppWebBrowser::~TCppWebBrowser() {
  TearDown();
  DestroyHost();
}

// Clearing the stored pointer first hides this object from HostProc, so WM_DESTROY will not reach
// TearDown; callers must run TearDown beforehand.
void TCppWebBrowser::DestroyHost() {
  if (host_ == nullptr) return;
  HWND host = host_;
  host_ = nullptr;
  ::SetWindowLongPtrA(host, GWLP_USERDATA, 0);
  ::DestroyWindow(host);
}

void TCppWebBrowser::TearDown() {
  // The active object is the control: the site lets go of it before the
  // control is closed, so that nothing of the control stays referred to.
  if (site_ != nullptr) site_->ForgetActiveObject();
  if (inPlace_ != nullptr) inPlace_->InPlaceDeactivate();
  ReleaseAndClear(inPlace_);
  ReleaseAndClear(browser_);
  if (object_ != nullptr) {
    IOleObject* object = object_;
    object_ = nullptr;
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    finalRelease_ = static_cast<long>(object->Release());
  }
  ReleaseAndClear(site_);
}

void TCppWebBrowser::Navigate(const std::u16string& path) {
  if (browser_ == nullptr) return;
  // char16_t and OLECHAR (wchar_t) are both UTF-16 code units here.
  static_assert(sizeof(char16_t) == sizeof(OLECHAR));
  BSTR url = ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(path.data()), static_cast<UINT>(path.size()));
  if (url == nullptr) return;
  VARIANT omitted;
  ::VariantInit(&omitted);
  // These variants own no memory, so no VariantClear is needed after the call.
  V_VT(&omitted) = VT_ERROR;
  V_ERROR(&omitted) = DISP_E_PARAMNOTFOUND;
  browser_->Navigate(url, &omitted, &omitted, &omitted, &omitted);
  ::SysFreeString(url);
}

void TCppWebBrowser::SetPlace(const RECT& place) {
  if (host_ == nullptr) return;
  ::SetWindowPos(host_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCppWebBrowser::FitControl() {
  if (inPlace_ == nullptr || host_ == nullptr) return;
  RECT inside;
  ::GetClientRect(host_, &inside);
  // Position and clip are the same rectangle, starting at 0,0: a 300 by 200 client area gives a
  // 300 by 200 control.
  inPlace_->SetObjectRects(&inside, &inside);
}

void TCppWebBrowser::UIActivate() {
  // The control may move the focus while it activates (into its page, or
  // back to its site's window): one activation at a time.
  if (object_ == nullptr || host_ == nullptr || activating_) return;
  activating_ = true;
  RECT inside;
  ::GetClientRect(host_, &inside);
  object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site_, 0, host_, &inside);
  activating_ = false;
}

bool TCppWebBrowser::OfferedKey(MSG& msg) {
  if (site_ == nullptr) return false;
  if (site_->TranslateKey(msg)) return true;
  // A Tab the page leaves goes out of it, to the window's next control, as
  // the dialog manager moves the focus: not to the dialog manager with the
  // page's window, which is not one of the window's controls and may ask for
  // every key itself. The host window itself, focused while the control is
  // not UI-active, is a control of the window like any other.
  if (msg.message != WM_KEYDOWN || msg.wParam != VK_TAB || msg.hwnd == host_) return false;
  if ((::GetKeyState(VK_CONTROL) & 0x8000) != 0 || (::GetKeyState(VK_MENU) & 0x8000) != 0) return false;
  HWND dialog = ::GetParent(host_);
  const bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
  HWND next = dialog != nullptr ? ::GetNextDlgTabItem(dialog, host_, back) : nullptr;
  if (next == nullptr || next == host_) return false;
  ::SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
  return true;
}

LRESULT CALLBACK TCppWebBrowser::HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TCppWebBrowser*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self != nullptr) {
    if (msg == PreTranslateKeyMessage() && lParam != 0) return self->OfferedKey(*reinterpret_cast<MSG*>(lParam));
    switch (msg) {
      case WM_SIZE:
        self->FitControl();
        return 0;
      case WM_SETFOCUS:
        self->UIActivate();
        return 0;
      case WM_DESTROY:
        // The window that holds the browser is going: the control goes first,
        // while the windows it lives in still exist.
        self->TearDown();
        break;
      case WM_NCDESTROY:
        self->host_ = nullptr;
        ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        break;
      default:
        break;
    }
  }
  return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool UseModernRendering() {
  // The program's own file name, in full (the wide form: a name in any
  // script).
  wchar_t path[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return false;
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p != L'\0'; ++p)
    if (*p == L'\\' || *p == L'/') name = p + 1;
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  DWORD now = 0, type = 0, size = sizeof now;
  bool done = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&now), &size) == ERROR_SUCCESS &&
              type == REG_DWORD && size == sizeof now && now == kBrowserEmulationIE11Edge;
  if (!done) {
    const DWORD mode = kBrowserEmulationIE11Edge;
    done = ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), sizeof mode) ==
           ERROR_SUCCESS;
  }
  ::RegCloseKey(key);
  return done;
}

std::unique_ptr<WebBrowserControl> CreateCppWebBrowser(HWND parent, const RECT& place, int id) {
  return std::make_unique<TCppWebBrowser>(parent, place, id);
}

std::u16string AnsiToUtf16(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  // This call only measures. With an explicit length no terminator is counted: "abc" in a
  // single-byte code page gives 3.
  const int count = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::u16string text(static_cast<std::size_t>(count), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), count);
  return text;
}

}  // namespace platform
