// The configuration viewer of Orvello.exe: lists the tag table (with the
// [SKIP] and [PRE] tables after it) or the symbol table as the configuration
// file was read into them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "converter/core/INIFile.h"
#include "platform/win32/FormBase.h"

class TfShowConfig : public platform::TWinForm {
 public:
  // Lists the entries of `tables`, which outlive the window.
  explicit TfShowConfig(const Tables& tables) : tables_(tables) {}
  // Creates the (hidden) window, owned by `owner`; false when no window can
  // be made.
  bool Create(HWND owner = nullptr);

  HWND mmConfig = nullptr;
  HWND bTags = nullptr;
  HWND bSymbols = nullptr;
  HWND bClose = nullptr;

  void bTagsClick();     // lists Tags (and [SKIP], [PRE])
  void bSymbolsClick();  // lists Symbols
  void bCloseClick();    // closes the window

 private:
  void List(const std::vector<std::string>& lines);

  const Tables& tables_;
};

// The window road's viewer; shown modally by the main window.
extern TfShowConfig* fShowConfig;
