#include "platform/qt/QtBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

#include "platform/Display.h"
#include "platform/StandardError.h"

namespace platform {

namespace {

BoxObserver& Observer() {
  static BoxObserver observer;
  return observer;
}

// Texts are bytes of the ANSI code page; Qt 6 on Linux reads "local 8-bit"
// text as UTF-8, whatever the locale.
QString FromAnsi(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

// No screen to show a box on (the offscreen platform, or no display at all):
// a box would wait for a click nobody can give. Once Qt runs, the platform it
// chose says so; before, the environment does.
bool Headless() {
  if (QGuiApplication::instance() != nullptr)
    return QGuiApplication::platformName() == QLatin1String("offscreen");
  return !HasDisplay();
}

void Show(BoxRecord::Kind kind, QMessageBox::Icon icon, const std::string& caption,
          const std::string& text) {
  if (Observer()) {
    Observer()(BoxRecord{kind, caption, text});
    return;
  }
  if (Headless()) {
    // The box's text on standard error instead, as the command line does.
    WriteStandardError(text.empty() || text.back() != '\n' ? text + '\n' : text);
    return;
  }
  QMessageBox box(icon, FromAnsi(caption), FromAnsi(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

void QtShowMessage(const std::string& text, const std::string& caption) {
  Show(BoxRecord::Message, QMessageBox::NoIcon, caption, text);
}

void QtShowError(const std::string& message, const std::string& caption) {
  Show(BoxRecord::Error, QMessageBox::Critical, caption, ErrorDisplayText(message));
}

void QtShowApplicationError(const std::string& text) {
  Show(BoxRecord::ApplicationError, QMessageBox::Critical, "Application Error", text);
}

void SetBoxObserver(BoxObserver observer) { Observer() = std::move(observer); }

}  // namespace platform
