// The configuration viewer: lists the tag table or the symbol table as the
// configuration file was read into it.
#pragma once

#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "converter/forms/windowrules.h"
#include "platform/qt/FormBase.h"

class QPlainTextEdit;
class QPushButton;

class TfShowConfig : public platform::TForm {
 public:
  // Lists the entries of `tables`, which outlive the window.
  explicit TfShowConfig(const Tables& tables, QWidget* parent = nullptr);

  QPlainTextEdit* mmConfig;
  QPushButton* bTags;
  QPushButton* bSymbols;
  QPushButton* bClose;

  void bTagsClick(QObject* Sender);     // lists Tags (and [SKIP], [PRE])
  void bSymbolsClick(QObject* Sender);  // lists Symbols
  void bCloseClick(QObject* Sender);    // closes the window

 private:
  void List(const std::vector<std::string>& lines);

  const Tables& tables_;
};

// The window road's viewer; shown modally by the main window.
extern TfShowConfig* fShowConfig;
