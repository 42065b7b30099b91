// The embedded browser on Windows: the OLE site's answers, the ANSI-to-UTF-16
// conversion of page paths, and the system's WebBrowser control created,
// navigated, sized and torn down in a window of ours (under wine: the control
// is there, its HTML engine draws nothing, its events and its location are
// real).
#include <gtest/gtest.h>

#include <windows.h>
#include <mshtmhst.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Exception.h"
#include "platform/win32/BrowserSite.h"
#include "platform/win32/FormBase.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/TCppWebBrowser.h"
#include "tests/support/win32/BrowserEvents.h"

namespace {

using browser_testing::LocationURL;
using browser_testing::MakeDataPage;
using browser_testing::NavigationRecorder;
using browser_testing::NormalisedPath;
using browser_testing::PumpUntil;

// Widens char by char, which is right for ASCII only: a byte above 0x7F would not become the
// matching UTF-16 letter. The page paths compared with it therefore have to be plain ASCII.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A top-level window and a child of it, for the site to name.
class Windows {
 public:
  // The frame is made without WS_VISIBLE, so it stays hidden. The host has no border, so its
  // client area is the full 300 x 200 it is created with, and the rectangle test below counts on
  // those numbers.
  Windows() {
    frame = ::CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 10, 10, 800, 600, nullptr, nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
    host = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 30, 300, 200, frame, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  }
  // A test may destroy the frame itself, as the teardown test does, hence the check. The host
  // needs no call of its own, because a child window goes with its parent.
  ~Windows() {
    if (::IsWindow(frame)) ::DestroyWindow(frame);
  }
  HWND frame;
  HWND host;
};

// An in-place active object that records the keys it is offered and takes
// those `takes` says it takes. Lives on the test's stack; its count is kept
// to see that whoever holds it lets it go.
class RecordingActiveObject final : public IOleInPlaceActiveObject {
 public:
  // Takes everything until a test puts its own rule here.
  std::function<bool(const MSG&)> takes = [](const MSG&) { return true; };
  // Filled before `takes` is asked, so a key that the object leaves is listed too.
  std::vector<std::pair<UINT, WPARAM>> offered;  // message and key, in order
  // Starts at 0 and not at the usual 1 of a COM object, so the number is exactly the references
  // others hold: 1 while a site keeps the object, 0 once it has let go.
  LONG refs = 0;

  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleWindow) ||
        IsEqualIID(riid, IID_IOleInPlaceActiveObject)) {
      *out = static_cast<IOleInPlaceActiveObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  // Counts down but deletes nothing at 0, since the object is a local variable or a fixture
  // member. Its owner must see that no site still holds it when it goes out of scope.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = nullptr;
    return E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // S_OK means the key is used up and S_FALSE that it should go on. The site turns this answer
  // into the true or false of TranslateKey.
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    offered.emplace_back(msg->message, msg->wParam);
    return takes(*msg) ? S_OK : S_FALSE;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
};

// --- The site -------------------------------------------------------------------

struct Interface {
  const char* name;
  const IID* iid;
  bool served;
  // Set it just for interfaces that derive from IOleWindow: the test calls GetWindow through a
  // cast that is valid for those alone.
  bool window;  // an IOleWindow, whose window is the host
};

TEST(BrowserSite, ServesItsFourInterfacesAndTheirBasesOnly) {
  Windows w;
  ASSERT_NE(w.host, nullptr);
  // The new site has one reference, which is the test's. It is let go with Release and not with
  // delete, and the count that Release returns shows whether anything else still holds it.
  auto* site = new platform::BrowserSite(w.host, w.frame);
  const Interface cases[] = {
      {"IUnknown", &IID_IUnknown, true, false},
      {"IOleClientSite", &IID_IOleClientSite, true, false},
      {"IOleWindow", &IID_IOleWindow, true, true},
      {"IOleInPlaceSite", &IID_IOleInPlaceSite, true, true},
      {"IOleInPlaceUIWindow", &IID_IOleInPlaceUIWindow, true, true},
      {"IOleInPlaceFrame", &IID_IOleInPlaceFrame, true, true},
      {"IDocHostUIHandler", &IID_IDocHostUIHandler, true, false},
      {"IDispatch", &IID_IDispatch, false, false},
      {"IOleCommandTarget", &IID_IOleCommandTarget, false, false},
      {"IOleInPlaceActiveObject", &IID_IOleInPlaceActiveObject, false, false},
      {"IOleContainer", &IID_IOleContainer, false, false},
      {"IStorage", &IID_IStorage, false, false},
  };
  for (const Interface& c : cases) {
    // Starts as a non-null dummy, so that a refusal which leaves the pointer untouched is caught
    // by the nullptr check below.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT hr = site->QueryInterface(*c.iid, &out);
    if (!c.served) {
      EXPECT_EQ(hr, E_NOINTERFACE) << c.name;
      EXPECT_EQ(out, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.name;
    ASSERT_NE(out, nullptr) << c.name;
    // The test's own reference plus the one that QueryInterface added for the caller.
    EXPECT_EQ(site->References(), 2u) << c.name;
    // The pointer comes back as void*. Each COM interface starts with the methods of IUnknown, so
    // it can be used as one whichever interface was asked for.
    auto* unknown = static_cast<IUnknown*>(out);
    // Every interface leads back to the same object.
    IUnknown* identity = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // COM requires one and the same IUnknown pointer from all interfaces of an object. The cast to
    // IOleClientSite picks one of the site's several bases, because a direct conversion to
    // IUnknown would be ambiguous.
    EXPECT_EQ(identity, static_cast<IOleClientSite*>(site)) << c.name;
    // Given back at once, so that after the other Release below the count is 1 again for the next
    // row.
    identity->Release();
    // Where the interface is a window, it is the host.
    if (c.window) {
      HWND window = nullptr;
      EXPECT_EQ(static_cast<IOleWindow*>(out)->GetWindow(&window), S_OK) << c.name;
      EXPECT_EQ(window, w.host) << c.name;
    }
    unknown->Release();
    EXPECT_EQ(site->References(), 1u) << c.name;
  }
  EXPECT_EQ(site->Release(), 0u);
}

struct MethodCase {
  const char* name;
  // The rows pass generic lambdas, which take the site as `auto&`. Those that need an argument
  // structure capture the test's locals by reference, so they may be called only while the test
  // runs.
  std::function<HRESULT(platform::BrowserSite&)> call;
  HRESULT expected;
};

TEST(BrowserSite, AnswersEveryMethodAsAContainerWithoutStorageMenusOrTools) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  RECT r{};
  BORDERWIDTHS widths{};
  MSG msg{};
  OLEMENUGROUPWIDTHS groups{};
  const MethodCase cases[] = {
      {"SaveObject", [](auto& s) { return s.SaveObject(); }, E_NOTIMPL},
      {"RequestNewObjectLayout", [](auto& s) { return s.RequestNewObjectLayout(); }, E_NOTIMPL},
      {"ShowObject", [](auto& s) { return s.ShowObject(); }, S_OK},
      {"OnShowWindow", [](auto& s) { return s.OnShowWindow(TRUE); }, S_OK},
      {"ContextSensitiveHelp", [](auto& s) { return s.ContextSensitiveHelp(TRUE); }, E_NOTIMPL},
      {"CanInPlaceActivate", [](auto& s) { return s.CanInPlaceActivate(); }, S_OK},
      {"OnInPlaceActivate", [](auto& s) { return s.OnInPlaceActivate(); }, S_OK},
      {"OnUIActivate", [](auto& s) { return s.OnUIActivate(); }, S_OK},
      {"Scroll", [](auto& s) { return s.Scroll(SIZE{1, 1}); }, E_NOTIMPL},
      {"OnUIDeactivate", [](auto& s) { return s.OnUIDeactivate(FALSE); }, S_OK},
      {"OnInPlaceDeactivate", [](auto& s) { return s.OnInPlaceDeactivate(); }, S_OK},
      {"DiscardUndoState", [](auto& s) { return s.DiscardUndoState(); }, E_NOTIMPL},
      {"DeactivateAndUndo", [](auto& s) { return s.DeactivateAndUndo(); }, E_NOTIMPL},
      {"OnPosRectChange", [&](auto& s) { return s.OnPosRectChange(&r); }, S_OK},
      {"GetBorder", [&](auto& s) { return s.GetBorder(&r); }, INPLACE_E_NOTOOLSPACE},
      {"RequestBorderSpace", [&](auto& s) { return s.RequestBorderSpace(&widths); }, INPLACE_E_NOTOOLSPACE},
      {"SetBorderSpace", [&](auto& s) { return s.SetBorderSpace(&widths); }, S_OK},
      {"SetActiveObject", [](auto& s) { return s.SetActiveObject(nullptr, nullptr); }, S_OK},
      {"InsertMenus", [&](auto& s) { return s.InsertMenus(nullptr, &groups); }, E_NOTIMPL},
      {"SetMenu", [](auto& s) { return s.SetMenu(nullptr, nullptr, nullptr); }, S_OK},
      {"RemoveMenus", [](auto& s) { return s.RemoveMenus(nullptr); }, E_NOTIMPL},
      {"SetStatusText", [](auto& s) { return s.SetStatusText(L"x"); }, S_OK},
      {"EnableModeless", [](auto& s) { return s.EnableModeless(TRUE); }, S_OK},
      {"TranslateAccelerator", [&](auto& s) { return s.TranslateAccelerator(&msg, 0); }, S_FALSE},
  };
  // Compares the exact code, not just success: S_FALSE also counts as a success in COM, yet for a
  // key it means the opposite of S_OK.
  for (const MethodCase& c : cases) EXPECT_EQ(c.call(*site), c.expected) << c.name;

  // Methods with an out pointer are checked outside the table, because both the result and the
  // pointer matter. The dummy value 1 shows that the site itself writes the null.
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, &moniker), E_NOTIMPL);
  EXPECT_EQ(moniker, nullptr);
  IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
  EXPECT_EQ(site->GetContainer(&container), E_NOINTERFACE);
  EXPECT_EQ(container, nullptr);
  // None of the calls above may leave a reference behind, so the count is still the one from
  // creation.
  EXPECT_EQ(site->References(), 1u);
  site->Release();
}

TEST(BrowserSite, GivesTheControlItsFrameAndTheHostsRectangle) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  // Values that no client rectangle has, so a field the site failed to fill would show in the
  // comparison.
  RECT position{-1, -1, -1, -1}, clip{-1, -1, -1, -1};
  OLEINPLACEFRAMEINFO info{};
  // The caller states the structure's size, as OLE expects. The two values after it are wrong on
  // purpose: the site has to overwrite them with FALSE and 0.
  info.cb = sizeof info;
  info.fMDIApp = TRUE;
  info.cAccelEntries = 7;
  ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site));
  EXPECT_EQ(site->References(), 2u) << "the frame is handed out with a reference";
  // A null document window tells the control that document window and frame window are the same.
  EXPECT_EQ(document, nullptr);
  RECT client;
  ::GetClientRect(w.host, &client);
  EXPECT_TRUE(::EqualRect(&position, &client));
  EXPECT_TRUE(::EqualRect(&clip, &client));
  // Compared with fixed numbers as well, so that the equal rectangles above cannot both be empty.
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_FALSE(info.fMDIApp);
  EXPECT_EQ(info.hwndFrame, w.frame);
  EXPECT_EQ(info.haccel, nullptr);
  EXPECT_EQ(info.cAccelEntries, 0u);
  HWND window = nullptr;
  EXPECT_EQ(frame->GetWindow(&window), S_OK);
  // Two different windows are at play: the frame interface answers with the host, while
  // `hwndFrame` in the structure is the top-level window.
  EXPECT_EQ(window, w.host);
  frame->Release();
  EXPECT_EQ(site->Release(), 0u);
}

TEST(BrowserSite, MakesThePageFlatAndScaledAndLeavesTheRestToIt) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  IDocHostUIHandler* handler = nullptr;
  // The query adds a reference, so the handler has to be released before the site's own Release
  // can return 0.
  ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&handler)), S_OK);
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  info.dwFlags = DOCHOSTUIFLAG_SCROLL_NO;  // what the caller had is not kept
  info.dwDoubleClick = DOCHOSTUIDBLCLK_SHOWCODE;
  ASSERT_EQ(handler->GetHostInfo(&info), S_OK);
  // Tested for equality and not bit by bit: if the site merely added its flags to the caller's,
  // DOCHOSTUIFLAG_SCROLL_NO would still be set and this would fail.
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DPI_AWARE));
  EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
  // The size belongs to the caller and has to survive while the fields around it are replaced.
  EXPECT_EQ(info.cbSize, sizeof info);
  EXPECT_EQ(handler->GetHostInfo(nullptr), E_POINTER);

  // The page's own context menu, UI, keys, options, drops and data.
  POINT where{1, 1};
  MSG msg{};
  // S_FALSE says that the host showed no menu, and so the page shows its own. S_OK would suppress
  // it.
  EXPECT_EQ(handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &where, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(handler->ShowUI(DOCHOSTUITYPE_BROWSE, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(handler->TranslateAccelerator(&msg, nullptr, 0), S_FALSE);
  // The list is evaluated from left to right, so the six calls are made in the order written, with
  // null windows and rectangles where the methods take them.
  for (HRESULT hr : {handler->HideUI(), handler->UpdateUI(), handler->EnableModeless(TRUE),
                     handler->OnDocWindowActivate(TRUE), handler->OnFrameWindowActivate(TRUE),
                     handler->ResizeBorder(nullptr, nullptr, TRUE)})
    EXPECT_EQ(hr, S_OK);
  LPOLESTR key = reinterpret_cast<LPOLESTR>(1);
  EXPECT_EQ(handler->GetOptionKeyPath(&key, 0), S_FALSE);
  EXPECT_EQ(key, nullptr);
  IDropTarget* drop = reinterpret_cast<IDropTarget*>(1);
  EXPECT_EQ(handler->GetDropTarget(nullptr, &drop), E_NOTIMPL);
  EXPECT_EQ(drop, nullptr);
  IDispatch* external = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(handler->GetExternal(&external), E_NOTIMPL);
  EXPECT_EQ(external, nullptr);
  // An array and not a literal, since the method takes a pointer to writable characters.
  wchar_t url[] = L"C:\\Data\\Brisvane\\a.htm";
  LPWSTR translated = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(handler->TranslateUrl(0, url, &translated), S_FALSE);
  EXPECT_EQ(translated, nullptr);
  IDataObject* data = reinterpret_cast<IDataObject*>(1);
  EXPECT_EQ(handler->FilterDataObject(nullptr, &data), S_FALSE);
  EXPECT_EQ(data, nullptr);
  handler->Release();
  EXPECT_EQ(site->Release(), 0u);
}

TEST(BrowserSite, KeepsTheActiveObjectAndOffersItTheKeys) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  RecordingActiveObject first, second;
  // The fields are window, message, key, lParam, time and point. The lParam of 1 is a repeat count
  // of one.
  MSG copy{w.host, WM_KEYDOWN, 'C', 1, 0, {}};
  EXPECT_FALSE(site->TranslateKey(copy)) << "no active object: nothing takes the key";

  ASSERT_EQ(site->SetActiveObject(&first, L"item"), S_OK);
  EXPECT_EQ(site->ActiveObject(), &first);
  EXPECT_EQ(first.refs, 1) << "kept with a reference";
  EXPECT_TRUE(site->TranslateKey(copy));
  // From here the object leaves Tab and takes the rest, so one object shows both answers of
  // TranslateKey.
  first.takes = [](const MSG& m) { return m.wParam != VK_TAB; };
  MSG tab{w.host, WM_KEYDOWN, VK_TAB, 1, 0, {}};
  EXPECT_FALSE(site->TranslateKey(tab)) << "a key the object leaves";
  // Both keys were offered, the one taken and the one left. The first call, made before there was
  // an active object, is not in the list.
  EXPECT_EQ(first.offered, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'C'}, {WM_KEYDOWN, VK_TAB}}));
  EXPECT_EQ(first.refs, 1) << "the reference for the call is given back";

  ASSERT_EQ(site->SetActiveObject(&second, nullptr), S_OK);
  EXPECT_EQ(first.refs, 0) << "the one before is released";
  EXPECT_EQ(second.refs, 1);
  ASSERT_EQ(site->SetActiveObject(&second, nullptr), S_OK);
  // If the site added a reference without giving back the old one, this would be 2.
  EXPECT_EQ(second.refs, 1) << "the same one again: still one reference";
  ASSERT_EQ(site->SetActiveObject(nullptr, nullptr), S_OK);
  EXPECT_EQ(site->ActiveObject(), nullptr);
  EXPECT_EQ(second.refs, 0);
  EXPECT_FALSE(site->TranslateKey(copy));

  ASSERT_EQ(site->SetActiveObject(&first, nullptr), S_OK);
  // Drops the reference while the site itself lives on, the same effect on the count as setting a
  // null object.
  site->ForgetActiveObject();
  EXPECT_EQ(first.refs, 0);
  // Left in place on purpose, so that the site's own end is what has to bring this count back to
  // 0.
  ASSERT_EQ(site->SetActiveObject(&second, nullptr), S_OK);
  EXPECT_EQ(site->Release(), 0u);
  EXPECT_EQ(second.refs, 0) << "a site that goes releases its active object";
}

TEST(BrowserSite, KnowsWhetherTheControlIsUIActive) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  EXPECT_FALSE(site->UIActive());
  // The tests call the notifications directly, in the control's place. The state follows these two
  // calls and needs no real control.
  site->OnUIActivate();
  EXPECT_TRUE(site->UIActive());
  site->OnUIDeactivate(FALSE);
  EXPECT_FALSE(site->UIActive());
  site->Release();
}

// --- Page paths -------------------------------------------------------------------

TEST(AnsiToUtf16, KeepsEveryByteAsOneCharacterOfTheCodePage) {
  EXPECT_EQ(platform::AnsiToUtf16(""), u"");
  EXPECT_EQ(platform::AnsiToUtf16("C:\\Data\\Brisvane\\a.htm"), u"C:\\Data\\Brisvane\\a.htm");
  // The length 3 is given because a string built from the literal alone would stop at the zero
  // byte. The conversion must likewise go by the size and not by a terminator.
  EXPECT_EQ(platform::AnsiToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  // The checks above hold in code pages that agree with ASCII and have already run. Only the
  // letters above 0x7F depend on the code page.
  if (::GetACP() != 1252) GTEST_SKIP() << "the letters below are those of code page 1252; this is " << ::GetACP();
  EXPECT_EQ(platform::AnsiToUtf16("caf\xE9.htm"), u"caf\u00E9.htm");
  // The first two bytes tell a real conversion from mere widening: 0x80 becomes U+20AC and 0x9F
  // becomes U+0178, where widening would give U+0080 and U+009F. 0xFF comes out as U+00FF either
  // way.
  EXPECT_EQ(platform::AnsiToUtf16("\x80\x9F\xFF"), u"\u20AC\u0178\u00FF");
}

// --- Rendering mode --------------------------------------------------------------

// The emulation value named after this test program, or 0 when there is none.
DWORD EmulationOfThisProgram(DWORD* type = nullptr) {
  // `size` goes in as the room available, 4 bytes. A longer value makes the read fail and counts
  // as none. With RRF_RT_ANY a value of another type is still read, and the caller can see its
  // type in `kind`.
  DWORD value = 0, size = sizeof value, kind = REG_NONE;
  if (::RegGetValueW(HKEY_CURRENT_USER, platform::kBrowserEmulationKey, L"browser_tests.exe", RRF_RT_ANY, &kind,
                     &value, &size) != ERROR_SUCCESS)
    return 0;
  // Written only when a value was found. Otherwise the caller's variable keeps what it had,
  // REG_NONE in the test below.
  if (type != nullptr) *type = kind;
  return value;
}

// The value is looked up under the name browser_tests.exe, so the test program has to be built
// under that name. The value is deleted before the test, so that a leftover cannot make it pass,
// and again after it.
TEST(UseModernRendering, SetsIE11EdgeModeForThisProgramUnderTheCurrentUser) {
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, platform::kBrowserEmulationKey, L"browser_tests.exe");
  ASSERT_EQ(EmulationOfThisProgram(), 0u);
  ASSERT_TRUE(platform::UseModernRendering());
  DWORD type = REG_NONE;
  EXPECT_EQ(EmulationOfThisProgram(&type), 11001u);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // Again: unchanged. Over an older mode: replaced.
  EXPECT_TRUE(platform::UseModernRendering());
  EXPECT_EQ(EmulationOfThisProgram(), 11001u);
  HKEY key = nullptr;
  // Opening is enough and nothing has to be created, because UseModernRendering has just stored a
  // value under this key.
  ASSERT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, platform::kBrowserEmulationKey, 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  // Stands in for a mode set earlier. The next call has to overwrite it, not keep it because a
  // value already exists.
  const DWORD ie7 = 7000;
  ::RegSetValueExW(key, L"browser_tests.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ie7), sizeof ie7);
  ::RegCloseKey(key);
  EXPECT_TRUE(platform::UseModernRendering());
  EXPECT_EQ(EmulationOfThisProgram(), 11001u);
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, platform::kBrowserEmulationKey, L"browser_tests.exe");
}

// --- The real control ------------------------------------------------------------

class RealBrowser : public ::testing::Test {
 protected:
  static constexpr int kId = 123;
  // The browser makes a host window of its own, so the plain one is removed. The frame then has no
  // other child, and a search for children after teardown can find only what the browser left.
  void SetUp() override {
    ASSERT_NE(w.frame, nullptr);
    ::DestroyWindow(w.host);
  }
  // Declared before the windows, so it is destroyed after them. The browsers are local to the
  // tests and go before either, while OLE is still initialised.
  platform::OleSession ole;
  Windows w;
  // Left, top, right and bottom: 441 wide and 265 high.
  const RECT place{280, 64, 280 + 441, 64 + 265};
};

// The window the control shows itself in, inside the host.
HWND ControlWindow(IWebBrowser2* control) {
  // Returns null when the control does not offer IOleWindow. The interface is released before the
  // return, so the handle is good only as long as the control keeps its window.
  IOleWindow* window = nullptr;
  HWND hwnd = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
    window->GetWindow(&hwnd);
    window->Release();
  }
  return hwnd;
}

// The window's rectangle in its parent's client coordinates, the same ones the browser is given
// its place in. The mapping treats the RECT as two points, the top left and the bottom right
// corner.
RECT ClientPlace(HWND control) {
  RECT r;
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(RealBrowser, IsCreatedInPlaceAtItsPlace) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  ASSERT_NE(browser.Handle(), nullptr);
  ASSERT_NE(browser.Control(), nullptr);
  EXPECT_EQ(::GetParent(browser.Handle()), w.frame);
  EXPECT_EQ(::GetDlgCtrlID(browser.Handle()), kId);
  // With this style Tab can reach the host, and through it the page.
  EXPECT_TRUE(::GetWindowLongA(browser.Handle(), GWL_STYLE) & WS_TABSTOP);
  const RECT r = ClientPlace(browser.Handle());
  EXPECT_TRUE(::EqualRect(&r, &place));
  // Active in place: its window is inside the host and fills it.
  HWND inside = ControlWindow(browser.Control());
  ASSERT_NE(inside, nullptr);
  EXPECT_TRUE(::IsChild(browser.Handle(), inside));
  RECT ours, its;
  ::GetClientRect(browser.Handle(), &ours);
  ::GetClientRect(inside, &its);
  // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
  EXPECT_EQ(its.right, ours.right);
  EXPECT_EQ(its.bottom, ours.bottom);
  // No page at start.
  EXPECT_EQ(LocationURL(browser.Control()), L"");
  // Silent: no dialogs of its own.
  VARIANT_BOOL silent = VARIANT_FALSE;
  ASSERT_EQ(browser.Control()->get_Silent(&silent), S_OK);
  EXPECT_EQ(silent, VARIANT_TRUE);
}

TEST_F(RealBrowser, FollowsItsPlace) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  const RECT moved{10, 20, 10 + 500, 20 + 300};
  browser.SetPlace(moved);
  const RECT r = ClientPlace(browser.Handle());
  EXPECT_TRUE(::EqualRect(&r, &moved));
  HWND inside = ControlWindow(browser.Control());
  ASSERT_NE(inside, nullptr);
  RECT its;
  ::GetClientRect(inside, &its);
  // The width and height of `moved`: 510 - 10 and 320 - 20. The control's window has to be resized
  // along with the host.
  EXPECT_EQ(its.right, 500);
  EXPECT_EQ(its.bottom, 300);
}

TEST_F(RealBrowser, OpensThePageFileAtThePathItIsGiven) {
  const std::string first = MakeDataPage("browser-first.htm", "<html><title>1</title><p>first</p></html>");
  const std::string second = MakeDataPage("browser-second.htm", "<html><title>2</title><p>second</p></html>");
  platform::TCppWebBrowser browser(w.frame, place, kId);
  // Attached after the control exists and before Navigate, so that the first navigation event is
  // not missed.
  NavigationRecorder recorder(browser.Control());
  ASSERT_TRUE(recorder.Advised());

  browser.Navigate(platform::AnsiToUtf16(first));
  // Events come in through the message queue, so the test has to pump messages while it waits. It
  // must stop here on a timeout, because urls[0] is read next.
  ASSERT_TRUE(PumpUntil([&] { return !recorder.urls.empty(); }));
  EXPECT_EQ(recorder.urls[0], Wide(first)) << "BeforeNavigate2 has the path exactly as given";
  // The location may be spelled differently from the path that was passed in, so both sides are
  // normalised. The event above is compared as it is.
  ASSERT_TRUE(PumpUntil([&] { return NormalisedPath(LocationURL(browser.Control())) == NormalisedPath(Wide(first)); }))
      << "location: " << testing::PrintToString(LocationURL(browser.Control()));

  // A later path is taken at once, without waiting for the first page.
  browser.Navigate(platform::AnsiToUtf16(second));
  ASSERT_TRUE(PumpUntil([&] { return recorder.urls.size() >= 2; }));
  EXPECT_EQ(recorder.urls[1], Wide(second));
  EXPECT_TRUE(
      PumpUntil([&] { return NormalisedPath(LocationURL(browser.Control())) == NormalisedPath(Wide(second)); }));
  // Disconnected while the control still exists, since the browser is destroyed at the end of the
  // test.
  recorder.Unadvise();
  ::DeleteFileA(first.c_str());
  ::DeleteFileA(second.c_str());
}

TEST_F(RealBrowser, TakesAMissingFileWithoutComplaint) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  NavigationRecorder recorder(browser.Control());
  browser.Navigate(u"C:\\Data\\Brisvane\\no-such-page.htm");
  // Only the start of the navigation is checked. What the control then shows for the missing file
  // is left open.
  ASSERT_TRUE(PumpUntil([&] { return !recorder.urls.empty(); }));
  EXPECT_EQ(recorder.urls[0], L"C:\\Data\\Brisvane\\no-such-page.htm");
  recorder.Unadvise();
}

TEST_F(RealBrowser, IsTornDownWithTheWindowThatHoldsIt) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  // Fetched while the control is still there: once the frame is gone, Control() is null and the
  // window could no longer be asked for.
  HWND inside = ControlWindow(browser.Control());
  ASSERT_NE(inside, nullptr);
  ::DestroyWindow(w.frame);
  EXPECT_EQ(browser.Handle(), nullptr);
  EXPECT_EQ(browser.Control(), nullptr);
  EXPECT_FALSE(::IsWindow(inside));
  EXPECT_EQ(browser.FinalReleaseCount(), 0) << "the control went away with its last reference";
  browser.Navigate(u"C:\\Data\\Brisvane\\a.htm");  // nothing left to ask: no crash
}

TEST_F(RealBrowser, IsTornDownByItsDestructor) {
  // Declared outside the block, so that the handle can still be tested once the browser object is
  // gone.
  HWND host = nullptr;
  {
    platform::TCppWebBrowser browser(w.frame, place, kId);
    host = browser.Handle();
  }
  EXPECT_FALSE(::IsWindow(host));
  EXPECT_EQ(::GetWindow(w.frame, GW_CHILD), nullptr);
}

TEST_F(RealBrowser, ACreationFailureNamesItsStepAndLeavesNothingBehind) {
  // A thread where OLE was never initialised cannot create the control.
  std::string message;
  bool created = false;
  // COM is initialised per thread, so the fixture's session does not cover this one. The frame is
  // made here too, because only the thread that made a window can destroy it. `message` and
  // `created` need no lock, as they are read after the join.
  std::thread([&] {
    HWND frame = ::CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    // The exception has to be caught inside the thread, since one that leaves a thread's function
    // ends the whole program.
    try {
      platform::TCppWebBrowser browser(frame, place, kId);
      created = true;
    } catch (const platform::Exception& e) {
      message = e.what();
    }
    EXPECT_EQ(::GetWindow(frame, GW_CHILD), nullptr) << "the host window is gone again";
    ::DestroyWindow(frame);
  }).join();
  EXPECT_FALSE(created);
  // 0x800401F0 is CO_E_NOTINITIALIZED, which shows that creation failed for the reason this test
  // sets up and not for another.
  EXPECT_EQ(message, "The web browser control could not be created (CoCreateInstance: error 0x800401F0)");
}

// --- Keys and focus, with the real control -----------------------------------------

// The system's control behind a wrapper that records the verbs it is asked
// to do; everything is passed on to the control. (Other interfaces are the
// control's own, through QueryInterface.)
class VerbRecorder final : public IOleObject {
 public:
  // Takes over the caller's reference to the control without adding one. It is given back when the
  // wrapper's own count reaches 0.
  explicit VerbRecorder(IOleObject* real) : real_(real) {}
  std::vector<std::pair<LONG, HWND>> verbs;  // the verb and its window, in order
  // Kept without a reference and only compared, not called.
  IOleClientSite* lastSite = nullptr;

  // IUnknown and IOleObject lead to the wrapper, so verbs sent through them are recorded. Any
  // other interface is handed out by the control and counts its references there. An IOleObject
  // queried from such an interface would bypass the record.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject)) {
      *out = static_cast<IOleObject*>(this);
      AddRef();
      return S_OK;
    }
    return real_->QueryInterface(riid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG left = --refs_;
    if (left == 0) {
      // The last release returns the control's remaining count instead of 0, so a reference still
      // held directly on the control shows up in the caller's result. The count is kept in a local
      // because members cannot be read after the delete.
      const ULONG real = real_->Release();
      delete this;
      return real;
    }
    return static_cast<ULONG>(left);
  }
  STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent, LPCRECT place) override {
    // Noted before the call is passed on, so a verb that the control refuses is recorded as well.
    verbs.emplace_back(verb, parent);
    lastSite = site;
    return real_->DoVerb(verb, msg, site, index, parent, place);
  }
  STDMETHODIMP SetClientSite(IOleClientSite* site) override { return real_->SetClientSite(site); }
  STDMETHODIMP GetClientSite(IOleClientSite** site) override { return real_->GetClientSite(site); }
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR obj) override { return real_->SetHostNames(app, obj); }
  STDMETHODIMP Close(DWORD option) override { return real_->Close(option); }
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* mk) override { return real_->SetMoniker(which, mk); }
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** mk) override {
    return real_->GetMoniker(assign, which, mk);
  }
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override {
    return real_->InitFromData(data, creation, reserved);
  }
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override {
    return real_->GetClipboardData(reserved, data);
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override { return real_->EnumVerbs(verbs); }
  STDMETHODIMP Update() override { return real_->Update(); }
  STDMETHODIMP IsUpToDate() override { return real_->IsUpToDate(); }
  STDMETHODIMP GetUserClassID(CLSID* id) override { return real_->GetUserClassID(id); }
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override { return real_->GetUserType(form, type); }
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override { return real_->SetExtent(aspect, size); }
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override { return real_->GetExtent(aspect, size); }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override { return real_->Advise(sink, cookie); }
  STDMETHODIMP Unadvise(DWORD cookie) override { return real_->Unadvise(cookie); }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** list) override { return real_->EnumAdvise(list); }
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override { return real_->GetMiscStatus(aspect, status); }
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override { return real_->SetColorScheme(palette); }

 private:
  // Private, so the object can be ended only through Release.
  ~VerbRecorder() = default;
  IOleObject* real_;
  // The creator's reference, which the fixture hands on to the browser.
  LONG refs_ = 1;
};

// A form with a button before the browser and one after it in the Tab order;
// the browser UI-activated by giving its host the focus.
class BrowserKeys : public ::testing::Test {
 protected:
  // The order of creation makes the Tab order: before, browser, after. At the end the focus is on
  // the first button, where the tests start from.
  void SetUp() override {
    ASSERT_TRUE(form.CreateForm("keys", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 800, 400));
    before = form.AddControl("BUTTON", "before", WS_TABSTOP, 0, 8, 8, 80, 24);
    // The last argument replaces the step that creates the control. The browser gets the wrapper
    // instead of the bare control, while the fixture keeps a plain pointer to read the verbs from.
    browser = std::make_unique<platform::TCppWebBrowser>(
        form.Handle(), RECT{100, 8, 600, 300}, 200, [this](IOleObject** object) {
          IOleObject* real = nullptr;
          const HRESULT hr = ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                                reinterpret_cast<void**>(&real));
          // On failure nothing is wrapped and `object` is left alone; the error goes back to the
          // browser.
          if (FAILED(hr)) return hr;
          *object = verbs = new VerbRecorder(real);
          return S_OK;
        });
    after = form.AddControl("BUTTON", "after", WS_TABSTOP, 0, 8, 320, 80, 24);
    ASSERT_NE(after, nullptr);
    form.Show();
    ::SetFocus(before);
  }
  void TearDown() override {
    // Has to happen here and not be left to the members' destructors: `recorder` is declared after
    // `browser` and would be destroyed first, while the site still held a reference to it.
    browser.reset();
    ::DestroyWindow(form.Handle());
  }

  // The control's window inside the host, where the page has the focus.
  HWND Inside() const { return ControlWindow(browser->Control()); }
  // Whether the focus is in the browser: its host or a window inside it.
  bool FocusInBrowser() const {
    HWND focus = ::GetFocus();
    // GetFocus gives null when no window of this thread has the focus. IsChild also finds windows
    // nested deeper than one level, as the page's may be.
    return focus != nullptr && (focus == browser->Handle() || ::IsChild(browser->Handle(), focus));
  }
  // A key pressed and released in `target`, through the program's loop.
  void Key(HWND target, WPARAM key) {
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP}) {
      // The key-up value sets the two top bits, for a key that was down and is now released, plus
      // a repeat count of one. The message goes straight to the program's handler without passing
      // through the queue, so Shift or Ctrl must be set in the keyboard state beforehand.
      MSG m{target, msg, key, msg == WM_KEYUP ? 0xC0000001 : 1, 0, {}};
      platform::HandleFormMessage(form.Handle(), m);
    }
  }
  // Puts the recorder in place of whatever active object the control gave.
  void UseRecorder() {
    ::SetFocus(browser->Handle());
    // Comes after the focus change on purpose: getting the focus UI-activates the control, which
    // may then set its own active object and would replace a recorder put there earlier.
    ASSERT_EQ(browser->Site()->SetActiveObject(&recorder, nullptr), S_OK);
  }

  platform::OleSession ole;
  platform::TWinForm form;
  HWND before = nullptr, after = nullptr;
  std::unique_ptr<platform::TCppWebBrowser> browser;
  RecordingActiveObject recorder;
  // No reference of its own, so it may be read only while the browser is alive.
  VerbRecorder* verbs = nullptr;  // held by the browser
};

// Records what reaches a window: the dialog manager's WM_GETDLGCODE and the
// key messages dispatched to it.
struct WindowLog {
  std::vector<UINT> messages;
  // The log's address arrives as the subclass data. The log is a local of the test, so the
  // subclass has to be removed before the test returns.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    // The range covers character messages as well as key-down and key-up, so a translated key
    // would be noticed too.
    if (msg == WM_GETDLGCODE || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST))
      reinterpret_cast<WindowLog*>(data)->messages.push_back(msg);
    return ::DefSubclassProc(hwnd, msg, wParam, lParam);
  }
};

using Verbs = std::vector<std::pair<LONG, HWND>>;

TEST_F(BrowserKeys, TheHostTakingTheFocusUIActivatesTheControl) {
  ASSERT_NE(verbs, nullptr);
  ASSERT_EQ(::GetFocus(), before);
  HWND host = browser->Handle();
  // This verb was sent while the browser was being created. The list is cumulative, so the checks
  // below contain it again.
  EXPECT_EQ(verbs->verbs, (Verbs{{OLEIVERB_INPLACEACTIVATE, host}})) << "only active in place at first";
  // Tab from the control before it, through the program's loop.
  Key(before, VK_TAB);
  EXPECT_TRUE(FocusInBrowser());
  EXPECT_EQ(verbs->verbs, (Verbs{{OLEIVERB_INPLACEACTIVATE, host}, {OLEIVERB_UIACTIVATE, host}}))
      << "UI-activated when its host got the focus";
  EXPECT_EQ(verbs->lastSite, static_cast<IOleClientSite*>(browser->Site()));
  // The focus elsewhere and back (a click does the same): asked again.
  ::SetFocus(after);
  ::SetFocus(host);
  // In-place activation, Tab into the host, and the focus coming back. Losing the focus in between
  // adds no verb.
  EXPECT_EQ(verbs->verbs.size(), 3u);
  EXPECT_EQ(verbs->verbs.back(), (std::pair<LONG, HWND>{OLEIVERB_UIACTIVATE, host}));
  // (Wine's control, already active in place, takes the verb without
  // activating its user interface; Windows' control calls OnUIActivate and
  // hands over its active object, as the site's tests show the site keeps.)
}

TEST_F(BrowserKeys, KeysInsideTheControlGoToItsActiveObjectFirst) {
  UseRecorder();
  HWND inside = Inside();
  ASSERT_NE(inside, nullptr);
  WindowLog log;
  ASSERT_TRUE(::SetWindowSubclass(inside, &WindowLog::Proc, 1, reinterpret_cast<DWORD_PTR>(&log)));

  // Ctrl+C, Ctrl+A, F5 and Tab, all taken: nothing reaches the dialog
  // manager or the window, and the focus stays in the page.
  ::SetFocus(inside);
  for (WPARAM key : {WPARAM{'C'}, WPARAM{'A'}, WPARAM{VK_F5}, WPARAM{VK_TAB}}) Key(inside, key);
  EXPECT_EQ(recorder.offered, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'C'},
                                                                      {WM_KEYUP, 'C'},
                                                                      {WM_KEYDOWN, 'A'},
                                                                      {WM_KEYUP, 'A'},
                                                                      {WM_KEYDOWN, VK_F5},
                                                                      {WM_KEYUP, VK_F5},
                                                                      {WM_KEYDOWN, VK_TAB},
                                                                      {WM_KEYUP, VK_TAB}}));
  // An empty log also means that WM_GETDLGCODE was not sent: the active object is asked before the
  // dialog manager sees the key.
  EXPECT_TRUE(log.messages.empty()) << log.messages.size() << " messages got past the active object";
  EXPECT_TRUE(FocusInBrowser());

  // A key it leaves goes on: to the dialog manager (which asks the window
  // what it wants), then to the window.
  recorder.offered.clear();
  recorder.takes = [](const MSG&) { return false; };
  Key(inside, 'C');
  // The key-down and the key-up are each offered.
  EXPECT_EQ(recorder.offered.size(), 2u);
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), WM_GETDLGCODE), log.messages.end());
  EXPECT_NE(std::find(log.messages.begin(), log.messages.end(), WM_KEYDOWN), log.messages.end());
  ::RemoveWindowSubclass(inside, &WindowLog::Proc, 1);
}

// A page's window that asks the dialog manager for every key, as a document
// window may: a Tab the page leaves must still move the focus out.
LRESULT CALLBACK WantsAllKeys(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  // On its own this answer would make the dialog manager give Tab to the window and leave the
  // focus where it is. The test below therefore passes only if the program moves the focus itself.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DLGC_WANTTAB;
  return ::DefSubclassProc(hwnd, msg, wParam, lParam);
}

TEST_F(BrowserKeys, ATabThePageLeavesMovesOutToTheNextOrPreviousControl) {
  UseRecorder();
  HWND inside = Inside();
  ASSERT_NE(inside, nullptr);
  ASSERT_TRUE(::SetWindowSubclass(inside, &WantsAllKeys, 2, 0));
  // Leaves Tab and takes everything else, like a page whose last link has been passed.
  recorder.takes = [](const MSG& m) { return m.wParam != VK_TAB; };
  ::SetFocus(inside);
  Key(inside, VK_TAB);
  EXPECT_EQ(::GetFocus(), after);
  // Must stop here if the list is empty, as its first entry is read next.
  ASSERT_FALSE(recorder.offered.empty());
  EXPECT_EQ(recorder.offered[0], (std::pair<UINT, WPARAM>{WM_KEYDOWN, VK_TAB})) << "the page was asked first";

  // Shift+Tab: back to the control before it.
  ::SetFocus(inside);
  // The whole keyboard state is saved, changed in a copy and put back after the key, so that a
  // held Shift or Ctrl does not leak into the steps that follow.
  BYTE keys[256];
  ASSERT_TRUE(::GetKeyboardState(keys));
  BYTE shifted[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(shifted));
  // The high bit marks a key as down.
  shifted[VK_SHIFT] = 0x80;
  ::SetKeyboardState(shifted);
  Key(inside, VK_TAB);
  ::SetKeyboardState(keys);
  EXPECT_EQ(::GetFocus(), before);

  // Ctrl+Tab is not the Tab that leaves the page.
  ::SetFocus(inside);
  // The copy still has Shift down from the step before. Without this line the key would be
  // Ctrl+Shift+Tab.
  shifted[VK_SHIFT] = 0;
  shifted[VK_CONTROL] = 0x80;
  ::SetKeyboardState(shifted);
  Key(inside, VK_TAB);
  ::SetKeyboardState(keys);
  // Only asks that the focus stay somewhere in the browser, whichever of its windows has it.
  EXPECT_TRUE(FocusInBrowser());
  ::RemoveWindowSubclass(inside, &WantsAllKeys, 2);
}

TEST_F(BrowserKeys, TheWindowsOwnKeysStayItsOwnOutsideThePage) {
  UseRecorder();
  // A button with the focus: its keys are never offered to the page.
  int clicks = 0;
  form.OnClick(after, [&] { ++clicks; });
  form.SetDefaultButton(after);
  ::SetFocus(after);
  Key(after, VK_RETURN);
  EXPECT_EQ(clicks, 1) << "Enter pressed the default button";
  Key(after, VK_TAB);
  // `after` is the last Tab stop, so the next one is the first again.
  EXPECT_EQ(::GetFocus(), before) << "Tab goes round the window's controls";
  // The recorder is the site's active object all along, so it is the focus outside the browser
  // that keeps these keys from it.
  EXPECT_TRUE(recorder.offered.empty());
}

TEST_F(BrowserKeys, TheActiveObjectIsReleasedOnTeardown) {
  UseRecorder();
  EXPECT_EQ(recorder.refs, 1);
  // Called directly so that the count can be read while the browser object still exists. The
  // fixture destroys the same browser afterwards, so tearing down twice has to work.
  browser->TearDown();
  EXPECT_EQ(recorder.refs, 0);
}

}  // namespace
