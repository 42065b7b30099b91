// The About box, AboutBox of class TAboutBox, as designed: product name,
// version, maker, a short information text, a link to the home page, OK, and
// two pictures drawn as shapes. Both toolkits build it from here.
#pragma once

#include "platform/FormDesign.h"

// The About box's two 32 x 32 pictures in the classic 16-colour palette: a page
// of markup (Image1) and the page of text it becomes (Image2).
platform::PictureDesign AboutMarkupPictureDesign();
platform::PictureDesign AboutTextPictureDesign();

// AboutBox at design size: client area 338 x 323, centred on the screen; outer
// width fixed at 346, height 350 to 500; close box only; "MS Sans Serif" 8 pt.
// Panel1 holds the pictures, the captions and mmInfo; OKButton is both the
// default and the cancel button and closes the box with mrOk.
platform::FormDesign AboutBoxDesign();
