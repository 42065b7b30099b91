// The embedded browser on Windows: the OLE site's answers, the ANSI-to-UTF-16
// conversion of page paths, and the system's WebBrowser control created,
// navigated, sized and torn down in a window of ours (under wine: the control
// is there, its HTML engine draws nothing, its events and its location are
// real).
#include <gtest/gtest.h>

#include <windows.h>
#include <mshtmhst.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Exception.h"
#include "platform/win32/BrowserSite.h"
#include "platform/win32/TCppWebBrowser.h"
#include "support/win32/BrowserEvents.h"

namespace {

using browser_testing::LocationURL;
using browser_testing::MakeDataPage;
using browser_testing::NavigationRecorder;
using browser_testing::NormalisedPath;
using browser_testing::PumpUntil;

// Each char is widened by itself with no code page involved, so this is right for ASCII text only.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// A top-level window and a child of it, for the site to name.
class Windows {
 public:
  // The host is a child of the frame, so destroying the frame destroys both. Its style has no
  // border, which makes its client area the full 300 by 200 that a later test expects.
  Windows() {
    frame = ::CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 10, 10, 800, 600, nullptr, nullptr,
                              ::GetModuleHandleA(nullptr), nullptr);
    host = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 30, 300, 200, frame, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  }
  // A test may already have destroyed the frame, so the handle is checked first. The host needs no
  // call of its own.
  ~Windows() {
    if (::IsWindow(frame)) ::DestroyWindow(frame);
  }
  HWND frame;
  HWND host;
};

// --- The site -------------------------------------------------------------------

struct Interface {
  const char* name;
  const IID* iid;
  bool served;
};

// One site serves the whole table. Each round starts and ends with a reference count of 1, so a
// leaked reference shows up in the round that caused it.
TEST(BrowserSite, ServesItsThreeInterfacesAndTheirBasesOnly) {
  Windows w;
  ASSERT_NE(w.host, nullptr);
  auto* site = new platform::BrowserSite(w.host, w.frame);
  const Interface cases[] = {
      {"IUnknown", &IID_IUnknown, true},
      {"IOleClientSite", &IID_IOleClientSite, true},
      {"IOleWindow", &IID_IOleWindow, true},
      {"IOleInPlaceSite", &IID_IOleInPlaceSite, true},
      {"IOleInPlaceUIWindow", &IID_IOleInPlaceUIWindow, true},
      {"IOleInPlaceFrame", &IID_IOleInPlaceFrame, true},
      {"IDispatch", &IID_IDispatch, false},
      {"IOleCommandTarget", &IID_IOleCommandTarget, false},
      {"IDocHostUIHandler", &IID_IDocHostUIHandler, false},
      {"IOleContainer", &IID_IOleContainer, false},
      {"IStorage", &IID_IStorage, false},
  };
  for (const Interface& c : cases) {
    // A pointer that is not null to begin with proves that a refused query sets it to null, as COM
    // requires, and does not merely leave it alone.
    void* out = reinterpret_cast<void*>(1);
    const HRESULT hr = site->QueryInterface(*c.iid, &out);
    if (!c.served) {
      EXPECT_EQ(hr, E_NOINTERFACE) << c.name;
      EXPECT_EQ(out, nullptr) << c.name;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << c.name;
    ASSERT_NE(out, nullptr) << c.name;
    // One reference comes from the creation and one from the query.
    EXPECT_EQ(site->References(), 2u) << c.name;
    auto* unknown = static_cast<IUnknown*>(out);
    // Every interface leads back to the same object.
    IUnknown* identity = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // COM identifies an object by its IUnknown pointer, which has to be the same whichever
    // interface is asked. The site inherits IUnknown along several paths, so the cast through
    // IOleClientSite says which of them is the identity.
    EXPECT_EQ(identity, static_cast<IOleClientSite*>(site)) << c.name;
    identity->Release();
    // Where the interface is a window, it is the host.
    if (c.iid != &IID_IUnknown && c.iid != &IID_IOleClientSite) {
      HWND window = nullptr;
      // The cast from void* holds because the remaining served interfaces are IOleWindow itself or
      // derive from it by single inheritance, so GetWindow sits at the same place in their method
      // tables.
      EXPECT_EQ(static_cast<IOleWindow*>(out)->GetWindow(&window), S_OK) << c.name;
      EXPECT_EQ(window, w.host) << c.name;
    }
    unknown->Release();
    EXPECT_EQ(site->References(), 1u) << c.name;
  }
  // Release returns the references left. The site is made with `new` and never deleted here; its
  // life ends when the count reaches 0.
  EXPECT_EQ(site->Release(), 0u);
}

// The call is stored as a function so that methods with quite different parameters fit into one
// table.
struct MethodCase {
  const char* name;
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
  // The calls run in table order on the same site. E_NOTIMPL declines a service, while S_OK
  // accepts a notification with nothing further asked of the control. INPLACE_E_NOTOOLSPACE tells
  // the control that there is no room for its toolbars, and S_FALSE that the keystroke was not
  // taken as an accelerator.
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
  for (const MethodCase& c : cases) EXPECT_EQ(c.call(*site), c.expected) << c.name;

  // Both out pointers start as not null, to show that a refusal clears them too.
  IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
  EXPECT_EQ(site->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_CONTAINER, &moniker), E_NOTIMPL);
  EXPECT_EQ(moniker, nullptr);
  IOleContainer* container = reinterpret_cast<IOleContainer*>(1);
  EXPECT_EQ(site->GetContainer(&container), E_NOINTERFACE);
  EXPECT_EQ(container, nullptr);
  // The count is still 1, so none of the calls above kept a reference to the site.
  EXPECT_EQ(site->References(), 1u);
  site->Release();
}

TEST(BrowserSite, GivesTheControlItsFrameAndTheHostsRectangle) {
  Windows w;
  auto* site = new platform::BrowserSite(w.host, w.frame);
  IOleInPlaceFrame* frame = nullptr;
  // This pointer, the rectangles and the MDI and accelerator fields start with values the site
  // should not return, so an answer that left them untouched would fail.
  IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
  RECT position{-1, -1, -1, -1}, clip{-1, -1, -1, -1};
  OLEINPLACEFRAMEINFO info{};
  // By the OLE contract the caller fills in the size of the structure before the call.
  info.cb = sizeof info;
  info.fMDIApp = TRUE;
  info.cAccelEntries = 7;
  ASSERT_EQ(site->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
  EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(site));
  EXPECT_EQ(site->References(), 2u) << "the frame is handed out with a reference";
  // A null document window tells the control that the document window and the frame window are the
  // same.
  EXPECT_EQ(document, nullptr);
  RECT client;
  ::GetClientRect(w.host, &client);
  EXPECT_TRUE(::EqualRect(&position, &client));
  EXPECT_TRUE(::EqualRect(&clip, &client));
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  EXPECT_FALSE(info.fMDIApp);
  // Two different windows are named here: `hwndFrame` is the top-level frame, while GetWindow on
  // the returned frame interface, checked below, gives the host.
  EXPECT_EQ(info.hwndFrame, w.frame);
  EXPECT_EQ(info.haccel, nullptr);
  EXPECT_EQ(info.cAccelEntries, 0u);
  HWND window = nullptr;
  EXPECT_EQ(frame->GetWindow(&window), S_OK);
  EXPECT_EQ(window, w.host);
  // The reference handed out by GetWindowContext is given back first; only then can the last
  // Release return 0.
  frame->Release();
  EXPECT_EQ(site->Release(), 0u);
}

// --- Page paths -------------------------------------------------------------------

TEST(AnsiToUtf16, KeepsEveryByteAsOneCharacterOfTheCodePage) {
  EXPECT_EQ(platform::AnsiToUtf16(""), u"");
  EXPECT_EQ(platform::AnsiToUtf16("C:\\Data\\Brisvane\\a.htm"), u"C:\\Data\\Brisvane\\a.htm");
  // The explicit length carries the NUL into the string, which shows that the conversion goes by
  // length and does not stop at a terminator.
  EXPECT_EQ(platform::AnsiToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
  // The checks above use ASCII alone and run on any system. Those below depend on the active code
  // page: in 1252 the byte 0x80 is U+20AC and 0x9F is U+0178, while 0xFF keeps its number as
  // U+00FF.
  if (::GetACP() != 1252) GTEST_SKIP() << "the letters below are those of code page 1252; this is " << ::GetACP();
  EXPECT_EQ(platform::AnsiToUtf16("caf\xE9.htm"), u"caf\u00E9.htm");
  EXPECT_EQ(platform::AnsiToUtf16("\x80\x9F\xFF"), u"\u20AC\u0178\u00FF");
}

// --- The real control ------------------------------------------------------------

class RealBrowser : public ::testing::Test {
 protected:
  static constexpr int kId = 123;
  // The browser makes a host window of its own, so the one from `Windows` is removed. The teardown
  // tests rely on this: they expect the frame to have no child at all once the browser is gone.
  void SetUp() override {
    ASSERT_NE(w.frame, nullptr);
    ::DestroyWindow(w.host);
  }
  // Members are destroyed in reverse order, so the OLE session, declared before the windows,
  // outlives them. A browser local to a test body is gone before either.
  platform::OleSession ole;
  Windows w;
  // A RECT holds edges, not sizes: this one is 441 wide and 265 high, with its right edge at 721
  // and its bottom at 329.
  const RECT place{280, 64, 280 + 441, 64 + 265};
};

// The window the control shows itself in, inside the host.
HWND ControlWindow(IWebBrowser2* control) {
  IOleWindow* window = nullptr;
  HWND hwnd = nullptr;
  // If the control does not offer IOleWindow, the handle stays null, and the callers check for
  // that.
  if (SUCCEEDED(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) {
    window->GetWindow(&hwnd);
    window->Release();
  }
  return hwnd;
}

// GetWindowRect answers in screen coordinates. Mapping the two corners from the desktop to the
// parent gives values that compare directly with the place passed to the browser.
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
  // A client rectangle starts at 0,0, so equal right and bottom edges mean equal sizes.
  EXPECT_EQ(its.right, ours.right);
  EXPECT_EQ(its.bottom, ours.bottom);
  // No page at start.
  EXPECT_EQ(LocationURL(browser.Control()), L"");
}

TEST_F(RealBrowser, FollowsItsPlace) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  const RECT moved{10, 20, 10 + 500, 20 + 300};
  browser.SetPlace(moved);
  const RECT r = ClientPlace(browser.Handle());
  EXPECT_TRUE(::EqualRect(&r, &moved));
  // The control's window is measured as well as the host, since moving the host does not by itself
  // resize a child window: the new size of 500 by 300 has to be passed on.
  HWND inside = ControlWindow(browser.Control());
  ASSERT_NE(inside, nullptr);
  RECT its;
  ::GetClientRect(inside, &its);
  EXPECT_EQ(its.right, 500);
  EXPECT_EQ(its.bottom, 300);
}

TEST_F(RealBrowser, OpensThePageFileAtThePathItIsGiven) {
  const std::string first = MakeDataPage("browser-first.htm", "<html><title>1</title><p>first</p></html>");
  const std::string second = MakeDataPage("browser-second.htm", "<html><title>2</title><p>second</p></html>");
  platform::TCppWebBrowser browser(w.frame, place, kId);
  // The recorder is attached before the first Navigate so that it cannot miss that event. Declared
  // after the browser, it is also destroyed before it.
  NavigationRecorder recorder(browser.Control());
  ASSERT_TRUE(recorder.Advised());

  browser.Navigate(platform::AnsiToUtf16(first));
  // Navigation goes on after Navigate returns, so the test waits for the event. The ASSERT also
  // protects the access to urls[0] below.
  ASSERT_TRUE(PumpUntil([&] { return !recorder.urls.empty(); }));
  EXPECT_EQ(recorder.urls[0], Wide(first)) << "BeforeNavigate2 has the path exactly as given";
  // The location follows later than the event and need not be spelled like the path, so both sides
  // are normalised before they are compared.
  ASSERT_TRUE(PumpUntil([&] { return NormalisedPath(LocationURL(browser.Control())) == NormalisedPath(Wide(first)); }))
      << "location: " << testing::PrintToString(LocationURL(browser.Control()));

  // A later path is taken at once, without waiting for the first page.
  browser.Navigate(platform::AnsiToUtf16(second));
  ASSERT_TRUE(PumpUntil([&] { return recorder.urls.size() >= 2; }));
  EXPECT_EQ(recorder.urls[1], Wide(second));
  EXPECT_TRUE(
      PumpUntil([&] { return NormalisedPath(LocationURL(browser.Control())) == NormalisedPath(Wide(second)); }));
  recorder.Unadvise();
  ::DeleteFileA(first.c_str());
  ::DeleteFileA(second.c_str());
}

// Only the start of the navigation is checked: the path arrives unchanged although no page can be
// loaded from it.
TEST_F(RealBrowser, TakesAMissingFileWithoutComplaint) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  NavigationRecorder recorder(browser.Control());
  browser.Navigate(u"C:\\Data\\Brisvane\\no-such-page.htm");
  ASSERT_TRUE(PumpUntil([&] { return !recorder.urls.empty(); }));
  EXPECT_EQ(recorder.urls[0], L"C:\\Data\\Brisvane\\no-such-page.htm");
  recorder.Unadvise();
}

TEST_F(RealBrowser, IsTornDownWithTheWindowThatHoldsIt) {
  platform::TCppWebBrowser browser(w.frame, place, kId);
  // The inner window has to be fetched now, because after the frame is destroyed there is no
  // control left to ask.
  HWND inside = ControlWindow(browser.Control());
  ASSERT_NE(inside, nullptr);
  ::DestroyWindow(w.frame);
  // The browser object outlives its windows here. Both accessors turn null, so its later
  // destructor and the Navigate below work on an object without window or control.
  EXPECT_EQ(browser.Handle(), nullptr);
  EXPECT_EQ(browser.Control(), nullptr);
  EXPECT_FALSE(::IsWindow(inside));
  EXPECT_EQ(browser.FinalReleaseCount(), 0) << "the control went away with its last reference";
  browser.Navigate(u"C:\\Data\\Brisvane\\a.htm");  // nothing left to ask: no crash
}

TEST_F(RealBrowser, IsTornDownByItsDestructor) {
  HWND host = nullptr;
  {
    // The inner scope ends the browser while the frame still exists, so the host can only have
    // been destroyed by the destructor.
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
  // COM is initialised for each thread separately, so the fixture's OLE session does not cover
  // this one.
  std::thread([&] {
    // A window can be destroyed only by the thread that created it, so this frame is made and
    // destroyed inside the thread.
    HWND frame = ::CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr);
    // The exception has to be caught in here; leaving the thread's function with it would end the
    // process.
    try {
      platform::TCppWebBrowser browser(frame, place, kId);
      created = true;
    } catch (const platform::Exception& e) {
      message = e.what();
    }
    // A constructor that throws gets no destructor call, so it has to remove the host window it
    // had already made by itself.
    EXPECT_EQ(::GetWindow(frame, GW_CHILD), nullptr) << "the host window is gone again";
    ::DestroyWindow(frame);
  }).join();
  // Both variables are written by the thread and read only after join, so they need no lock.
  EXPECT_FALSE(created);
  EXPECT_EQ(message, "The web browser control could not be created (CoCreateInstance: error 0x800401F0)");
}

}  // namespace
