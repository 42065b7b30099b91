// Brisvane: the item viewer. Opens its one window and runs until it is closed.
// Reads no command-line arguments.
#include <QApplication>

#include "platform/qt/FormBase.h"
#include "platform/qt/QtBoxes.h"
#include "platform/qt/TCppWebBrowser.h"
#include "viewer/qt/Unit1.h"

int main(int argc, char** argv) {
  // The web view shares its OpenGL context with the window's.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  try {
    TForm1 form(CreateCppWebBrowser);
    Form1 = &form;
    form.show();
    QApplication::exec();
  } catch (...) {
    platform::QtShowError(platform::HandledErrorMessage(), platform::ApplicationTitle());
  }
  return 0;
}
