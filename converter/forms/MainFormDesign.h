// The converter's main window, MainForm of class TMainForm, as designed: a
// source field and a destination field, each with a Browse button, Run, and
// the buttons that open the configuration viewer and the About box. Both
// toolkits build it from here.
#pragma once

#include "platform/FormDesign.h"

// The hint of both file fields.
inline constexpr char kSameFileHint[] = "Source and destination files must not be same!";

// MainForm at design size: client area 341 x 162, centred on the screen; outer
// height exactly 189 and width at least 349, so it can only be made wider; a
// sizeable border with the system menu and minimise only; "MS Sans Serif" 8
// pt. Start ("&Run") is the default button.
platform::FormDesign MainFormDesign();
