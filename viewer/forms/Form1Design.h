// Brisvane's window, Form1 of class TForm1, as designed: the description list,
// the embedded browser, the load button, the category box, the check box, the
// filtered list and their four captions. Both toolkits build it from here.
#pragma once

#include "platform/FormDesign.h"

// The window's caption.
inline constexpr char kForm1Caption[] = "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel";

// Form1 at design size: left 244, top 113 on the screen, outer size 741 x 576,
// the framework's default border (sizeable, minimise and maximise buttons),
// "MS Sans Serif" 11 pixels high. No control is anchored to the right or
// bottom edge, so resizing the window moves and stretches none of them. The
// embedded browser, CppWebBrowser1, is a custom control: each toolkit makes
// its own and the form base places it.
platform::FormDesign Form1Design();
