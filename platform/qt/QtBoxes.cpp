#include "platform/qt/QtBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "platform/Display.h"
#include "platform/qt/AnsiText.h"

namespace platform {

namespace {

// No screen to show a box on (the offscreen platform, or no display at all):
// a box would wait for a click nobody can give. Once Qt runs, the platform it
// chose says so; before, the environment does.
bool Headless() {
  if (QGuiApplication::instance() != nullptr)
    return QGuiApplication::platformName() == QLatin1String("offscreen");
  return !HasDisplay();
}

bool Show(const BoxRecord& box) {
  if (Headless()) return false;
  QMessageBox shown(box.kind == BoxRecord::Message ? QMessageBox::NoIcon : QMessageBox::Critical,
                    FromAnsi(box.caption), FromAnsi(box.text), QMessageBox::Ok);
  shown.exec();
  return true;
}

}  // namespace

void QtShowMessage(const std::string& text, const std::string& caption) {
  ShowBox(MessageBoxRecord(text, caption), Show);
}

void QtShowError(const std::string& message, const std::string& caption) {
  ShowBox(ErrorBoxRecord(message, caption), Show);
}

void QtShowApplicationError(const std::string& text) { ShowBox(ApplicationErrorBoxRecord(text), Show); }

}  // namespace platform
