/*
 * Describes the configuration viewer as data: three buttons down the right side and a read-only
 * list filling the rest. The list starts without lines; its text is not part of the design.
 */
#include "converter/forms/ShowConfigDesign.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;
using platform::ControlDesign;
using platform::ControlKind;

namespace {

ControlDesign Button(const char* name, const char* caption, platform::Rect place, platform::Anchors anchors,
                     int tabOrder) {
  ControlDesign c;
  c.kind = ControlKind::Button;
  c.name = name;
  c.caption = caption;
  c.place = place;
  c.anchors = anchors;
  c.tabOrder = tabOrder;
  return c;
}

}  // namespace

platform::FormDesign ShowConfigDesign() {
  platform::FormDesign f;
  f.name = "fShowConfig";
  f.caption = "Show Configuration";
  f.size = {325, 198};
  // Makes size mean the whole window, frame included, unlike the other forms' client sizes. The
  // controls' places still have to fit the smaller area inside.
  f.outerSize = true;
  f.centred = true;
  f.minWidth = 300;
  f.minHeight = 150;
  f.sizeable = true;
  f.font.face = "MS Sans Serif";
  f.font.points = 8;
  f.cancelButton = "bClose";

  // Created in the order of the Tab key: the buttons, then the list.
  f.controls = {
      Button("bTags", "Show &Tags", {224, 16, 89, 25}, akTop | akRight, 0),
      Button("bSymbols", "Show &Symbols", {224, 48, 89, 25}, akTop | akRight, 1),
      Button("bClose", "&Close", {224, 136, 89, 25}, akRight | akBottom, 2),
  };
  // The Button helper takes no hint, so it is set afterwards; the button must already be in the
  // list for Find to reach it.
  f.Find("bClose")->hint = "press ESC to close window";

  ControlDesign list;
  list.kind = ControlKind::Memo;
  list.name = "mmConfig";
  list.place = {8, 8, 209, 153};
  // The list grows both ways while the buttons keep to the right edge. Its bottom, 8 + 153 = 161,
  // lines up with that of bClose, 136 + 25.
  list.anchors = akLeft | akTop | akRight | akBottom;
  list.readOnly = true;
  list.scrollBars = platform::ScrollBars::Both;
  list.font.face = "Courier New";
  list.font.points = 8;
  list.font.fixedPitch = true;
  list.font.family = platform::FontDesign::Modern;
  list.tabOrder = 3;
  f.controls.push_back(list);
  return f;
}
