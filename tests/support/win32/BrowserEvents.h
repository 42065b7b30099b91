// What tests of the real WebBrowser control listen to: its BeforeNavigate2
// events, through a sink advised on the control's connection point, and the
// URL it reports; messages pumped while waiting, as a program's loop would.
#pragma once

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>

namespace browser_testing {

// Pumps the thread's messages until `done` holds or `milliseconds` pass.
inline bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 5000) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 20)),
                                QS_ALLINPUT);
  }
}

// A path or file URL as a comparable path: "file:" and the slashes after it
// dropped, '/' as '\', letters in upper case. Windows reports
// "file:///C:/Data/a.htm", wine "file://C:\Data\a.htm".
inline std::wstring NormalisedPath(std::wstring text) {
  if (text.rfind(L"file:", 0) == 0) {
    text.erase(0, 5);
    while (!text.empty() && (text[0] == L'/' || text[0] == L'\\')) text.erase(0, 1);
  }
  std::replace(text.begin(), text.end(), L'/', L'\\');
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// Records the URL of every BeforeNavigate2 of one control while advised.
class NavigationRecorder final : public IDispatch {
 public:
  explicit NavigationRecorder(IWebBrowser2* control) {
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
      if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point_)) &&
          FAILED(point_->Advise(this, &cookie_))) {
        point_->Release();
        point_ = nullptr;
      }
      container->Release();
    }
  }
  ~NavigationRecorder() { Unadvise(); }
  NavigationRecorder(const NavigationRecorder&) = delete;
  NavigationRecorder& operator=(const NavigationRecorder&) = delete;

  bool Advised() const { return point_ != nullptr; }
  void Unadvise() {
    if (point_ == nullptr) return;
    point_->Unadvise(cookie_);
    point_->Release();
    point_ = nullptr;
  }

  std::vector<std::wstring> urls;  // BeforeNavigate2's URL, in order

  // IUnknown. The recorder lives on the test's stack: counts are kept for
  // form only.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, DIID_DWebBrowserEvents2)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }

  // IDispatch: only Invoke is called by a connection point.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers,
    // Cancel): arguments come last first, so URL is rgvarg[5].
    if (id == DISPID_BEFORENAVIGATE2 && params != nullptr && params->cArgs == 7) {
      const VARIANT& url = params->rgvarg[5];
      const VARIANT* value = V_VT(&url) == (VT_BYREF | VT_VARIANT) ? V_VARIANTREF(&url) : &url;
      if (value != nullptr && V_VT(value) == VT_BSTR && V_BSTR(value) != nullptr)
        urls.emplace_back(V_BSTR(value), ::SysStringLen(V_BSTR(value)));
      else
        urls.emplace_back(L"<not a string>");
    }
    return S_OK;
  }

 private:
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
  ULONG refs_ = 1;
};

// What the control says it shows (get_LocationURL); empty when it says nothing.
inline std::wstring LocationURL(IWebBrowser2* control) {
  BSTR url = nullptr;
  std::wstring text;
  if (SUCCEEDED(control->get_LocationURL(&url)) && url != nullptr) {
    text.assign(url, ::SysStringLen(url));
    ::SysFreeString(url);
  }
  return text;
}

// The data folder in the prefix, made if missing, and a page in it.
inline std::string MakeDataPage(const std::string& name, const std::string& html) {
  ::CreateDirectoryA("C:\\Data", nullptr);
  ::CreateDirectoryA("C:\\Data\\Brisvane", nullptr);
  const std::string path = "C:\\Data\\Brisvane\\" + name;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ::WriteFile(file, html.data(), static_cast<DWORD>(html.size()), &written, nullptr);
    ::CloseHandle(file);
  }
  return path;
}

}  // namespace browser_testing
