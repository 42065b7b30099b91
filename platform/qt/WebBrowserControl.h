// The embedded web browser as a Qt widget: a control that the window places
// like any other, behind the toolkit-free browser interface (WebBrowser.h).
//
// The viewer window talks to this interface only, so tests can put a recording
// control in the browser's place. TCppWebBrowser is the real one.
#pragma once

#include <QWidget>

#include "platform/WebBrowser.h"

namespace platform {

class WebBrowserControl : public QWidget, public WebBrowser {
  Q_OBJECT

 public:
  explicit WebBrowserControl(QWidget* parent = nullptr) : QWidget(parent) {}
  ~WebBrowserControl() override = default;
};

}  // namespace platform
