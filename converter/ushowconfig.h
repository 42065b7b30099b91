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
// What "Show Tags" lists: Tags, then the optional sections that have entries,
// each as its header line ("[SKIP]", "[PRE]") followed by its ConfigListing.
std::vector<std::string> TagsListing();

class TfShowConfig : public platform::TForm {
 public:
  explicit TfShowConfig(QWidget* parent = nullptr);

  QPlainTextEdit* mmConfig;
  QPushButton* bTags;
  QPushButton* bSymbols;
  QPushButton* bClose;

  void bTagsClick(QObject* Sender);     // lists Tags (and [SKIP], [PRE])
  void bSymbolsClick(QObject* Sender);  // lists Symbols
  void bCloseClick(QObject* Sender);    // closes the window

 private:
  void List(const std::vector<std::string>& lines);
};

// The window road's viewer; shown modally by the main window.
extern TfShowConfig* fShowConfig;
