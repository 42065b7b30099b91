/*
 * Describes a window as plain data and creates no widget. Form1Design() sets the form's own
 * properties, then lists its controls through two helpers: Caption() for labels that take no focus
 * and Focusable() for controls with a place in the Tab order, numbered 0 to 5 without a gap. The
 * description is returned by value, so a caller may change its copy.
 */
#include "viewer/forms/Form1Design.h"

using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::FormDesign;

namespace {

// A caption that sizes itself to its text, on a coloured background.
ControlDesign Caption(const char* name, const char* text, platform::Rect place, platform::Colour background,
                      FontDesign font = {}) {
  ControlDesign c;
  c.kind = ControlKind::Label;
  c.name = name;
  c.caption = text;
  c.place = place;
  // The size comes from the text, so the width and height in the place are nominal.
  c.autoSize = true;
  c.background = background;
  c.font = std::move(font);
  return c;
}

ControlDesign Focusable(ControlKind kind, const char* name, const char* caption, platform::Rect place,
                        int tabOrder) {
  ControlDesign c;
  c.kind = kind;
  c.name = name;
  c.caption = caption;
  c.place = place;
  // The numbers have to follow the wanted Tab order, which the labels in between do not interrupt.
  c.tabOrder = tabOrder;
  return c;
}

FontDesign CourierNew(int pixels) {
  FontDesign f;
  f.face = "Courier New";
  f.pixels = pixels;
  f.family = FontDesign::Modern;
  return f;
}

}  // namespace

FormDesign Form1Design() {
  FormDesign f;
  f.name = "Form1";
  f.caption = kForm1Caption;
  f.size = {741, 576};
  f.outerSize = true;
  f.centred = false;
  // Not centred, so the position on the next line applies.
  f.position = {244, 113};
  f.sizeable = true;
  f.minimizeButton = true;
  f.maximizeButton = true;
  f.mainWindow = true;
  f.colour = platform::kBtnFace;
  f.font.face = "MS Sans Serif";
  f.font.pixels = 11;
  f.font.family = FontDesign::Swiss;

  // In the order of the class's fields; the labels take no focus.
  f.controls = {
      Focusable(ControlKind::ListBox, "ListBox1", "", {16, 208, 177, 297}, 0),
      Focusable(ControlKind::Custom, "CppWebBrowser1", "", {280, 64, 441, 265}, 1),
      Focusable(ControlKind::Button, "Button1", "Load menu items", {160, 112, 113, 33}, 2),
      Focusable(ControlKind::ComboBox, "ComboBox1", "ComboBox1", {8, 120, 145, 21}, 3),
      Caption("Label1", "Short description", {16, 176, 170, 18}, platform::kMoneyGreen, CourierNew(16)),
      Caption("Label2", "Long Description", {392, 40, 160, 18}, platform::kMoneyGreen, CourierNew(16)),
      Caption("Label3", "Please apply filter", {0, 88, 152, 17}, platform::kInactiveCaptionText, CourierNew(14)),
      Focusable(ControlKind::CheckBox, "CheckBox1", "Flip filter", {16, 56, 97, 17}, 4),
      Focusable(ControlKind::ListBox, "ListBox2", "", {280, 352, 121, 153}, 5),
      Caption("Label4", "Filtered results", {296, 336, 67, 13}, platform::kInactiveCaptionText),
  };
  // Focusable() takes no background, so it is set afterwards. The name must match an entry in the
  // list above, as the result of Find() is used without a check.
  f.Find("CheckBox1")->background = platform::kMoneyGreen;
  return f;
}
