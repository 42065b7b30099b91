// The embedded web browser as a Win32 control: a child window that the window
// places like any other, behind the toolkit-free browser interface
// (WebBrowser.h). TCppWebBrowser is the real one; tests put a recording one in
// its place.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "platform/WebBrowser.h"

namespace platform {

class WebBrowserControl : public WebBrowser {
 public:
  // The control's window, a child of the window that holds it.
  virtual HWND Handle() const = 0;
};

// Makes a browser control as a child of `parent`, with control id `id`, at
// `place` (parent's client pixels). Throws platform::Exception when it cannot.
using WebBrowserFactory = std::function<std::unique_ptr<WebBrowserControl>(HWND parent, const RECT& place, int id)>;

}  // namespace platform
