// The container side of the embedded WebBrowser control: one object serving
// as its client site, its in-place site and its in-place frame.
//
// The control is an OLE object that shows itself inside a window of ours (the
// host window) once it is in-place active. It asks its site for that window,
// for the rectangle it is to fill and for the frame around it; everything
// else a full container offers (storage, monikers, menus, toolbars, status
// line, undo) the viewer does not have, and the site says so with the codes
// OLE defines for "not there". What each method returns:
//
//   IUnknown        QueryInterface: the three interfaces below and their
//                   bases (IOleWindow, IOleInPlaceUIWindow); E_NOINTERFACE for
//                   anything else (IDispatch, IOleCommandTarget,
//                   IDocHostUIHandler...), with *out set to null.
//   IOleClientSite  GetContainer: null, E_NOINTERFACE. ShowObject,
//                   OnShowWindow: S_OK. SaveObject, GetMoniker (null),
//                   RequestNewObjectLayout: E_NOTIMPL.
//   IOleWindow      GetWindow: the host window, S_OK.
//                   ContextSensitiveHelp: E_NOTIMPL.
//   IOleInPlaceSite CanInPlaceActivate, OnInPlaceActivate, OnUIActivate,
//                   OnUIDeactivate, OnInPlaceDeactivate, OnPosRectChange:
//                   S_OK. GetWindowContext: the frame (this object, with a
//                   reference), no document window, the host's client
//                   rectangle as both rectangles, frame info for a window
//                   that is no MDI application, the top-level window, no
//                   accelerators; S_OK. Scroll, DiscardUndoState,
//                   DeactivateAndUndo: E_NOTIMPL.
//   IOleInPlaceUIWindow  GetBorder, RequestBorderSpace:
//                   INPLACE_E_NOTOOLSPACE. SetBorderSpace, SetActiveObject:
//                   S_OK.
//   IOleInPlaceFrame  SetMenu, SetStatusText, EnableModeless: S_OK.
//                   TranslateAccelerator: S_FALSE (no accelerators of ours).
//                   InsertMenus, RemoveMenus: E_NOTIMPL.
//
// Reference counted as COM objects are: created with one reference, which
// its creator releases when it is done with it; deleted at zero.
#pragma once

#include <ole2.h>
#include <oleidl.h>
#include <windows.h>

namespace platform {

class BrowserSite final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
 public:
  // `host` is the window the control shows itself in; `frame` the top-level
  // window it belongs to.
  BrowserSite(HWND host, HWND frame) : host_(host), frame_(frame) {}

  BrowserSite(const BrowserSite&) = delete;
  BrowserSite& operator=(const BrowserSite&) = delete;

  // The references held on this object (for tests).
  ULONG References() const { return refs_; }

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
  STDMETHODIMP EnableModeless(BOOL enable) override;
  STDMETHODIMP TranslateAccelerator(MSG* message, WORD id) override;

 private:
  ~BrowserSite() = default;  // through Release only

  LONG refs_ = 1;
  HWND host_;
  HWND frame_;
};

}  // namespace platform
