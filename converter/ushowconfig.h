// The configuration viewer: lists the tag table or the symbol table as the
// configuration file was read into it.
#pragma once

#include <string>
#include <vector>

#include "converter/INIFile.h"
#include "platform/qt/FormBase.h"

class QPlainTextEdit;
class QPushButton;

// The lines that list `table`, one per entry in table order: the Name, " = ",
// then each byte of the Value as a decimal number (0-255), joined by ",".
// An empty Value gives a line ending in " = ". Bytes, not decoded.
std::vector<std::string> ConfigListing(const INIArray& table);

class TfShowConfig : public platform::TForm {
 public:
  explicit TfShowConfig(QWidget* parent = nullptr);

  QPlainTextEdit* mmConfig;
  QPushButton* bTags;
  QPushButton* bSymbols;
  QPushButton* bClose;

  void bTagsClick(QObject* Sender);     // lists Tags
  void bSymbolsClick(QObject* Sender);  // lists Symbols
  void bCloseClick(QObject* Sender);    // closes the window

 private:
  void List(const INIArray& table);
};

// The window road's viewer; shown modally by the main window.
extern TfShowConfig* fShowConfig;
