// What a window asks of its embedded web browser: to start showing the page
// at a path, at any time, without waiting for it. The browser keeps showing
// the last page it was given until the next one.
//
// The viewer window talks to this interface only, so it does not know which
// browser it has: Qt WebEngine on Linux (platform/qt/TCppWebBrowser), the
// system's WebBrowser control on Windows (platform/win32/TCppWebBrowser), or a
// recording one in tests. No toolkit here.
#pragma once

#include <string>

namespace platform {

class WebBrowser {
 public:
  virtual ~WebBrowser() = default;

  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  // Starts showing the local file at `path`, a Windows path in UTF-16 such as
  // u"C:\\Data\\Brisvane\\a.htm". Returns at once and reports nothing: what
  // the browser shows for a missing file is its own affair.
  virtual void Navigate(const std::u16string& path) = 0;

 protected:
  WebBrowser() = default;
};

}  // namespace platform
