// A browser control that records the paths it is asked to show, in place of
// the real one.
#pragma once

#include <QStringList>
#include <string>

#include "platform/qt/WebBrowserControl.h"

class RecordingBrowser final : public platform::WebBrowserControl {
  Q_OBJECT

 public:
  explicit RecordingBrowser(QWidget* parent = nullptr) : WebBrowserControl(parent) {
    setFocusPolicy(Qt::StrongFocus);
  }

  void Navigate(const std::u16string& path) override { paths.append(QString::fromStdU16String(path)); }

  QStringList paths;  // every Navigate, in order
};
