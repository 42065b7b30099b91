/*
 * Shows one of two listings in a single text control, replacing the whole text on each click. The
 * tables are held by reference and listed afresh each time, so they must outlive the window.
 */
#include "converter/win32/ushowconfig.h"

#include "converter/forms/ShowConfigDesign.h"
#include "converter/forms/windowrules.h"

TfShowConfig* fShowConfig = nullptr;

bool TfShowConfig::Create(HWND owner) {
  if (!Build(ShowConfigDesign(), {}, owner)) return false;
  mmConfig = Control("mmConfig");
  bTags = Control("bTags");
  bSymbols = Control("bSymbols");
  bClose = Control("bClose");

  OnClick(bTags, [this] { bTagsClick(); });
  OnClick(bSymbols, [this] { bSymbolsClick(); });
  OnClick(bClose, [this] { bCloseClick(); });
  return true;
}

void TfShowConfig::List(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The break goes before a line, not after it, so "A" and "B" become A, CR LF, B with no empty
    // last line.
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  // The whole list at once, shown from its first line.
  ::SetWindowTextA(mmConfig, text.c_str());
}

void TfShowConfig::bTagsClick() { List(TagsListing(tables_)); }

void TfShowConfig::bSymbolsClick() { List(ConfigListing(tables_.Symbols)); }

void TfShowConfig::bCloseClick() { Close(platform::mrCancel); }
