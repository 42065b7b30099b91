// A browser control that records the paths it is asked to show, in place of
// the real one.
#pragma once

#include <QStringList>

#include "platform/qt/WebBrowserControl.h"

class RecordingBrowser final : public platform::WebBrowserControl {
  Q_OBJECT

 public:
  explicit RecordingBrowser(QWidget* parent = nullptr) : WebBrowserControl(parent) {
    setFocusPolicy(Qt::StrongFocus);
  }

  void Navigate(const QString& path) override { paths.append(path); }

  QStringList paths;  // every Navigate, in order
};
