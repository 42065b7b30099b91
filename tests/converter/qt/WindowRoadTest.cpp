// The window road as the program runs it: the title, the main window created
// first (its configuration error shown before the other windows exist), the
// About box and the viewer hidden, the main window centred, and closing it
// ending the road with 0.
//
// No configuration lies beside this test program, so the creation of the main
// window reports ".INI file does not exists!".
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/qt/UAbout.h"
#include "converter/core/entry.h"
#include "converter/qt/mainform.h"
#include "converter/qt/ushowconfig.h"
#include "converter/qt/windowroad.h"
#include "platform/FileSystem.h"
#include "platform/Program.h"
#include "platform/qt/QtBoxes.h"

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    ++failures;
    std::fprintf(stderr, "FAIL: %s\n", what);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string configuration = ConfigurationPathFor(platform::ProgramPath());
  if (QFileInfo::exists(QString::fromStdString(configuration))) {
    std::fprintf(stderr, "FAIL: a configuration lies beside the test: %s\n", configuration.c_str());
    return 1;
  }
  std::vector<platform::BoxRecord> boxes;
  bool othersExistedAtTheError = true;
  bool loopRan = false;
  platform::SetBoxObserver([&](const platform::BoxRecord& box) {
    boxes.push_back(box);
    othersExistedAtTheError = AboutBox || fShowConfig;
    // Once the message loop runs: look at the windows, then close the main one.
    QMetaObject::invokeMethod(
        qApp,
        [&loopRan] {
          loopRan = true;
          Check(QApplication::applicationDisplayName() == "Orvello converter", "application title");
          Check(MainForm && MainForm->isVisible(), "main window shown");
          Check(AboutBox && !AboutBox->isVisible(), "About box created, hidden");
          Check(fShowConfig && !fShowConfig->isVisible(), "viewer created, hidden");
          if (MainForm) {
            const QPoint centre = MainForm->screen()->availableGeometry().center();
            Check((MainForm->frameGeometry().center() - centre).manhattanLength() <= 2,
                  "main window centred on the screen");
            MainForm->close();
          }
        },
        Qt::QueuedConnection);
  });

  const int code = RunWindowRoad(argc, argv, platform::RealFileSystem());
  platform::SetBoxObserver({});

  Check(code == 0, "exit code 0");
  Check(loopRan, "the message loop ran");
  Check(boxes.size() == 1, "one box");
  if (!boxes.empty()) {
    Check(boxes[0].kind == platform::BoxRecord::Error, "the framework's error display");
    Check(boxes[0].caption == "Orvello converter", "captioned with the title");
    Check(boxes[0].text == ".INI file does not exists!", "message without a full stop added");
  }
  Check(!othersExistedAtTheError, "error shown while creating the main window, before the others");
  Check(!MainForm && !AboutBox && !fShowConfig, "windows gone after the road");
  std::printf("%s\n", failures ? "FAILED" : "PASSED");
  return failures ? 1 : 0;
}
