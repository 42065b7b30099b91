// The main window of Orvello.exe: a source field, a destination field, a
// Browse button for each, Run, and the buttons that open the configuration
// viewer and the About box.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <functional>
#include <string>

#include "converter/core/INIFile.h"
#include "platform/FileSystem.h"
#include "platform/win32/FormBase.h"

// One of the two file dialogs (GetOpenFileNameA, GetSaveFileNameA) with what
// it keeps between uses: the name it returned last and the filter entry last
// chosen.
class TFileDialog {
 public:
  TFileDialog(bool save, std::string filter, DWORD options, std::string defaultExt = "");
  // Shows the dialog owned by `owner`; true when the user confirmed a name,
  // which FileName() then returns (the full path).
  bool Execute(HWND owner);
  const std::string& FileName() const { return fileName_; }

  bool save;
  std::string filter;  // as stored: description|patterns|...
  DWORD options;       // OFN_ flags
  std::string defaultExt;
  // Shows the system's dialog; tests replace it to see what it is given.
  std::function<bool(OPENFILENAMEA&)> Run;

 private:
  std::string fileName_;
  DWORD filterIndex_ = 1;
};

class TMainForm : public platform::TWinForm {
 public:
  // Loading and converting go through `fs`; the configuration is read from
  // `configPath` into `tables` when the window is created, and conversions
  // look names up there. The tables outlive the window.
  TMainForm(std::string configPath, Tables& tables, platform::FileSystem& fs);

  // Creates the (hidden) window and runs FormCreate, whose error is shown by
  // the framework's error display; false when no window can be made.
  bool Create();

  HWND Label1 = nullptr;
  HWND edFileSour = nullptr;
  HWND BrowseSour = nullptr;
  HWND Label2 = nullptr;
  HWND edFileDest = nullptr;
  HWND BrowseDest = nullptr;
  HWND Start = nullptr;  // "&Run", the default button
  HWND bShowINI = nullptr;
  HWND bbAbout = nullptr;

  TFileDialog OpenFileDialog;
  TFileDialog SaveFileDialog;

  void FormCreate();       // loads the configuration file
  void BrowseSourClick();  // OpenFileDialog into edFileSour
  void BrowseDestClick();  // SaveFileDialog into edFileDest
  void StartClick();       // ConvertRequest on the two fields
  void bShowINIClick();    // fShowConfig, modally
  void bbAboutClick();     // AboutBox, modally

 protected:
  // Closing the main window ends the message loop.
  void CloseRequested() override;

 private:
  std::string configPath_;
  Tables& tables_;
  platform::FileSystem& fs_;
};

// The window road's main window.
extern TMainForm* MainForm;

// The text of a window (an edit field's contents), as bytes.
std::string WindowText(HWND window);
