// What a window asks of its embedded web browser: to start showing the page
// at a path, at any time, without waiting for it. The browser keeps showing
// the last page it was given until the next one.
//
// The viewer window talks to this interface only, so tests can put a recording
// control in the browser's place. TCppWebBrowser is the real one.
#pragma once

#include <QString>
#include <QWidget>

namespace platform {

class WebBrowserControl : public QWidget {
  Q_OBJECT

 public:
  explicit WebBrowserControl(QWidget* parent = nullptr) : QWidget(parent) {}
  ~WebBrowserControl() override = default;

  // Starts showing the local file at `path`, a Windows path such as
  // "C:\Data\Brisvane\a.htm". Returns at once.
  virtual void Navigate(const QString& path) = 0;
};

}  // namespace platform
