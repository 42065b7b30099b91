#include "converter/qt/windowroad.h"

#include <QApplication>
#include <memory>

#include "converter/qt/UAbout.h"
#include "converter/qt/mainform.h"
#include "converter/core/entry.h"
#include "converter/qt/ushowconfig.h"
#include "platform/Program.h"

int RunWindowRoad(int& argc, char** argv, platform::FileSystem& fs) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Orvello");
  // From here on the caption of the program's boxes.
  QApplication::setApplicationDisplayName(OrvelloTitle);

  // The main window first: its creation loads the configuration (an error is
  // shown, and the window opens all the same). The other two stay hidden
  // until the main window shows them.
  // The configuration's tables, for as long as the road runs.
  Tables tables;
  auto main = std::make_unique<TMainForm>(ConfigurationPathFor(platform::ProgramPath()), tables, fs);
  MainForm = main.get();
  auto about = std::make_unique<TAboutBox>();
  AboutBox = about.get();
  auto config = std::make_unique<TfShowConfig>(tables);
  fShowConfig = config.get();

  main->show();
  // Closing the main window, the last visible one, ends the loop.
  const int code = app.exec();

  fShowConfig = nullptr;
  AboutBox = nullptr;
  MainForm = nullptr;
  return code;
}
