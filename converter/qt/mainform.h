// The converter's main window: a source field, a destination field, a Browse
// button for each, Run, and the buttons that open the configuration viewer and
// the About box.
#pragma once

#include <string>

#include "converter/core/entry.h"
#include "converter/forms/windowrules.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/FormBase.h"

class QLabel;
class QLineEdit;
class QPushButton;


class TMainForm : public platform::TForm {
 public:
  // Creating the window loads the configuration file at `configPath` into
  // `tables` (FormCreate); a failure is shown and the window is usable all the
  // same. Conversions look names up in `tables`; loading and converting go
  // through `fs`. The tables outlive the window.
  TMainForm(std::string configPath, Tables& tables, platform::FileSystem& fs, QWidget* parent = nullptr);

  QLabel* Label1;
  QLineEdit* edFileSour;
  QPushButton* BrowseSour;
  QLabel* Label2;
  QLineEdit* edFileDest;
  QPushButton* BrowseDest;
  QPushButton* Start;  // "&Run", the default button
  QPushButton* bShowINI;
  QPushButton* bbAbout;

  platform::TOpenDialog* OpenFileDialog;
  platform::TSaveDialog* SaveFileDialog;

  void FormCreate(QObject* Sender);       // loads the configuration file
  void BrowseSourClick(QObject* Sender);  // OpenFileDialog into edFileSour
  void BrowseDestClick(QObject* Sender);  // SaveFileDialog into edFileDest
  void StartClick(QObject* Sender);       // ConvertRequest on the two fields
  void bShowINIClick(QObject* Sender);    // fShowConfig, modally
  void bbAboutClick(QObject* Sender);     // AboutBox, modally

 private:
  std::string configPath_;
  Tables& tables_;
  platform::FileSystem& fs_;
};

// The window road's main window.
extern TMainForm* MainForm;
