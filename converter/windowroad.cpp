/*
 * Shows one bare titled widget and returns 0 once the Qt event loop ends, whatever exec() gave.
 */
#include "converter/windowroad.h"

#include <QApplication>
#include <QWidget>

int RunWindowRoad(int& argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Orvello converter");
  QWidget main;
  main.setWindowTitle("Orvello converter");
  main.show();
  app.exec();
  return 0;
}
