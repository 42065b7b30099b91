// A browser control that records the paths it is asked to show, in place of
// the system's WebBrowser control: a plain child window at the browser's
// place, in the Tab order where the browser would be.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/WebBrowserControl.h"

class RecordingBrowser final : public platform::WebBrowserControl {
 public:
  RecordingBrowser(HWND parent, const RECT& place, int id) {
    hwnd_ = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleA(nullptr),
                              nullptr);
  }
  ~RecordingBrowser() override {
    if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  }

  void Navigate(const std::u16string& path) override { paths.push_back(path); }
  HWND Handle() const override { return hwnd_; }

  std::vector<std::u16string> paths;  // every Navigate, in order

 private:
  HWND hwnd_ = nullptr;
};

// A factory for TForm1 that makes a RecordingBrowser and lets the test see it.
inline platform::WebBrowserFactory RecordingBrowserFactory(RecordingBrowser** made) {
  return [made](HWND parent, const RECT& place, int id) -> std::unique_ptr<platform::WebBrowserControl> {
    auto browser = std::make_unique<RecordingBrowser>(parent, place, id);
    *made = browser.get();
    return browser;
  };
}
