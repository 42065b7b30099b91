#include "converter/win32/ushowconfig.h"

#include "converter/windowrules.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

TfShowConfig* fShowConfig = nullptr;

bool TfShowConfig::Create() {
  // Sizeable, close box only; outer 325 x 198, at least 300 x 150.
  if (!CreateForm("Show Configuration", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
                  325 - platform::kDesignFrameWidth, 198 - platform::kDesignFrameHeight))
    return false;
  SetOuterSizeLimits(300, 150, 0, 0);
  SetFormFont(MakeFont("MS Sans Serif", 8));

  // Created in the order of the Tab key: the buttons, then the list.
  bTags = AddControl("BUTTON", "Show &Tags", BS_PUSHBUTTON | WS_TABSTOP, 0, 224, 16, 89, 25, akTop | akRight);
  bSymbols =
      AddControl("BUTTON", "Show &Symbols", BS_PUSHBUTTON | WS_TABSTOP, 0, 224, 48, 89, 25, akTop | akRight);
  bClose = AddControl("BUTTON", "&Close", BS_PUSHBUTTON | WS_TABSTOP, 0, 224, 136, 89, 25, akRight | akBottom);
  SetHint(bClose, "press ESC to close window");
  SetCancelButton(bClose);
  mmConfig = AddControl("EDIT", "",
                        ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_HSCROLL | WS_VSCROLL |
                            WS_TABSTOP,
                        WS_EX_CLIENTEDGE, 8, 8, 209, 153, akLeft | akTop | akRight | akBottom,
                        MakeFont("Courier New", 8, false, true));

  OnClick(bTags, [this] { bTagsClick(); });
  OnClick(bSymbols, [this] { bSymbolsClick(); });
  OnClick(bClose, [this] { bCloseClick(); });
  return true;
}

void TfShowConfig::List(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\r\n";
    text += line;
  }
  // The whole list at once, shown from its first line.
  ::SetWindowTextA(mmConfig, text.c_str());
}

void TfShowConfig::bTagsClick() { List(TagsListing(tables_)); }

void TfShowConfig::bSymbolsClick() { List(ConfigListing(tables_.Symbols)); }

void TfShowConfig::bCloseClick() { Close(platform::mrCancel); }
