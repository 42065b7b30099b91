// The container side of the embedded WebBrowser control: one object serving
// as its client site, its in-place site, its in-place frame and the handler
// of its document's user interface.
//
// The control is an OLE object that shows itself inside a window of ours (the
// host window) once it is in-place active. It asks its site for that window,
// for the rectangle it is to fill and for the frame around it; everything
// else a full container offers (storage, monikers, menus, toolbars, status
// line, undo) the viewer does not have, and the site says so with the codes
// OLE defines for "not there". What each method returns:
//
//   IUnknown        QueryInterface: the four interfaces below and their
//                   bases (IOleWindow, IOleInPlaceUIWindow); E_NOINTERFACE for
//                   anything else (IDispatch, IOleCommandTarget...), with
//                   *out set to null.
//   IOleClientSite  GetContainer: null, E_NOINTERFACE. ShowObject,
//                   OnShowWindow: S_OK. SaveObject, GetMoniker (null),
//                   RequestNewObjectLayout: E_NOTIMPL.
//   IOleWindow      GetWindow: the host window, S_OK.
//                   ContextSensitiveHelp: E_NOTIMPL.
//   IOleInPlaceSite CanInPlaceActivate, OnInPlaceActivate, OnUIActivate,
//                   OnUIDeactivate, OnInPlaceDeactivate, OnPosRectChange:
//                   S_OK (OnUIActivate and OnUIDeactivate also keep whether
//                   the control is UI-active). GetWindowContext: the frame (this object, with a
//                   reference), no document window, the host's client
//                   rectangle as both rectangles, frame info for a window
//                   that is no MDI application, the top-level window, no
//                   accelerators; S_OK. Scroll, DiscardUndoState,
//                   DeactivateAndUndo: E_NOTIMPL.
//   IOleInPlaceUIWindow  GetBorder, RequestBorderSpace:
//                   INPLACE_E_NOTOOLSPACE. SetBorderSpace: S_OK.
//                   SetActiveObject: keeps the object it is given (with a
//                   reference, the one before released; null forgets it),
//                   S_OK.
//   IOleInPlaceFrame  SetMenu, SetStatusText, EnableModeless: S_OK.
//                   TranslateAccelerator: S_FALSE (no accelerators of ours;
//                   the control's keys are its own, TranslateKey below).
//                   InsertMenus, RemoveMenus: E_NOTIMPL.
//   IDocHostUIHandler  GetHostInfo: no 3D border, DPI-aware (the page is
//                   scaled to the screen's dots per inch), the default
//                   double click; S_OK. The rest leaves the page its own:
//                   ShowContextMenu, ShowUI, TranslateAccelerator,
//                   GetOptionKeyPath, TranslateUrl, FilterDataObject: S_FALSE
//                   (out pointers null); GetDropTarget, GetExternal:
//                   E_NOTIMPL (null); HideUI, UpdateUI, OnDocWindowActivate,
//                   OnFrameWindowActivate, ResizeBorder: S_OK. EnableModeless
//                   is the frame's.
//
// Reference counted as COM objects are: created with one reference, which
// its creator releases when it is done with it; deleted at zero. The active
// object is the control's: it refers to this site in turn, so the one who
// tears the control down calls ForgetActiveObject first.
#pragma once

#include <mshtmhst.h>
#include <ole2.h>
#include <oleidl.h>
#include <windows.h>

namespace platform {

// The flags GetHostInfo gives the control.
constexpr DWORD kDocHostFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DPI_AWARE;

class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDocHostUIHandler {
 public:
  // `host` is the window the control shows itself in; `frame` the top-level
  // window it belongs to.
  BrowserSite(HWND host, HWND frame) : host_(host), frame_(frame) {}

  BrowserSite(const BrowserSite&) = delete;
  BrowserSite& operator=(const BrowserSite&) = delete;

  // The references held on this object (for tests).
  ULONG References() const { return refs_; }

  // The in-place active object the control last handed to SetActiveObject;
  // null when there is none. The pointer holds no reference of its own.
  IOleInPlaceActiveObject* ActiveObject() const { return active_; }
  // Whether the control is UI-active (it said so with OnUIActivate, and not
  // since with OnUIDeactivate).
  bool UIActive() const { return uiActive_; }
  // Offers the key message to the active object's TranslateAccelerator:
  // true when it took the key (S_OK), false when it left it or there is no
  // active object.
  bool TranslateKey(MSG& message);
  // Releases the active object; the site keeps none from here on.
  void ForgetActiveObject();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
  STDMETHODIMP GetContainer(IOleContainer** container) override;
  STDMETHODIMP ShowObject() override;
  STDMETHODIMP OnShowWindow(BOOL show) override;
  STDMETHODIMP RequestNewObjectLayout() override;

  // IOleWindow (the base of both IOleInPlaceSite and IOleInPlaceUIWindow)
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override;
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override;
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) override;
  STDMETHODIMP Scroll(SIZE extent) override;
  STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override;
  STDMETHODIMP DeactivateAndUndo() override;
  STDMETHODIMP OnPosRectChange(const RECT* position) override;

  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(RECT* border) override;
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override;
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override;
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;

  // IOleInPlaceFrame. (windows.h names the last one TranslateAcceleratorA;
  // the interface's declaration and this one go through the same macro.)
  STDMETHODIMP InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) override;
  STDMETHODIMP SetMenu(HMENU shared, HOLEMENU descriptor, HWND activeObject) override;
  STDMETHODIMP RemoveMenus(HMENU shared) override;
  STDMETHODIMP SetStatusText(LPCOLESTR text) override;
  // (Also IDocHostUIHandler's, which has the same.)
  STDMETHODIMP EnableModeless(BOOL enable) override;
  STDMETHODIMP TranslateAccelerator(MSG* message, WORD id) override;

  // IDocHostUIHandler
  STDMETHODIMP ShowContextMenu(DWORD id, POINT* where, IUnknown* target, IDispatch* object) override;
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override;
  STDMETHODIMP ShowUI(DWORD id, IOleInPlaceActiveObject* object, IOleCommandTarget* target, IOleInPlaceFrame* frame,
                      IOleInPlaceUIWindow* document) override;
  STDMETHODIMP HideUI() override;
  STDMETHODIMP UpdateUI() override;
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL activate) override;
  STDMETHODIMP ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  STDMETHODIMP TranslateAccelerator(MSG* message, const GUID* group, DWORD command) override;
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  STDMETHODIMP GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
  STDMETHODIMP GetExternal(IDispatch** external) override;
  STDMETHODIMP TranslateUrl(DWORD translate, LPWSTR url, LPWSTR* translated) override;
  STDMETHODIMP FilterDataObject(IDataObject* data, IDataObject** replacement) override;

 private:
  ~BrowserSite() { ForgetActiveObject(); }  // through Release only

  LONG refs_ = 1;
  IOleInPlaceActiveObject* active_ = nullptr;
  bool uiActive_ = false;
  HWND host_;
  HWND frame_;
};

}  // namespace platform
