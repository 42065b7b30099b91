// The embedded web browser: a thin wrapper over Qt WebEngine's view.
//
// Navigate takes a Windows path, maps it onto the host (see WindowsPath.h)
// and loads it as a file URL. This header includes no WebEngine header; the
// .cpp is the only file of the project that does.
#pragma once

#include <QString>
#include <QUrl>
#include <string>

#include "platform/qt/WebBrowserControl.h"

class QWebEngineView;

class TCppWebBrowser final : public platform::WebBrowserControl {
  Q_OBJECT

 public:
  explicit TCppWebBrowser(QWidget* parent = nullptr);
  ~TCppWebBrowser() override;

  Q_DISABLE_COPY_MOVE(TCppWebBrowser)

  void Navigate(const std::u16string& path) override;

  // The URL of the page being shown (empty before the first Navigate) and its
  // title, for tests and the screenshot.
  QUrl Url() const;
  QString Title() const;

 signals:
  // A page has finished loading, well or not.
  void LoadFinished(bool ok);

 private:
  QWebEngineView* view_;  // owned through the widget tree
};

// Creates the real browser control, as a child of `parent`.
platform::WebBrowserControl* CreateCppWebBrowser(QWidget* parent);
