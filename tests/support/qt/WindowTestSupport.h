// Helpers of the window tests: observed message boxes, temporary
// configuration files, the tab order of a form.
#pragma once

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "platform/qt/QtBoxes.h"

namespace window_tests {

// Records every box instead of showing it, for as long as it lives.
class BoxLog {
 public:
  BoxLog() {
    platform::SetBoxObserver([this](const platform::BoxRecord& r) { boxes.push_back(r); });
  }
  ~BoxLog() { platform::SetBoxObserver({}); }
  BoxLog(const BoxLog&) = delete;
  BoxLog& operator=(const BoxLog&) = delete;

  std::vector<platform::BoxRecord> boxes;
};

// Writes `bytes` to `name` in `dir`; returns the path as the loader takes it.
inline std::string WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write");
  return file.fileName().toStdString();
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Object names of the controls that Tab visits, in order, from the first.
inline QStringList TabOrder(QWidget* form) {
  QStringList names;
  for (QWidget* w = form->nextInFocusChain(); w != form; w = w->nextInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && !w->objectName().isEmpty())
      names << w->objectName();
  return names;
}

}  // namespace window_tests
