// The configuration viewer, fShowConfig of class TfShowConfig, as designed:
// the list and the buttons that fill it and close the window. Both toolkits
// build it from here.
#pragma once

#include "platform/FormDesign.h"

// fShowConfig at design size: outer size 325 x 198, at least 300 x 150,
// centred on the screen; sizeable, close box only; "MS Sans Serif" 8 pt.
// bClose is the cancel button, so Esc presses it.
platform::FormDesign ShowConfigDesign();
