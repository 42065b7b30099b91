/*
 * Describes the main window as data: the form's size rules first, then its controls in one list.
 * The helper Control fills the fields every control here needs, and the form refers to its default
 * button by name. What a click does is not part of the design.
 */
#include "converter/forms/MainFormDesign.h"

#include "converter/forms/windowrules.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;
using platform::ControlDesign;
using platform::ControlKind;

namespace {

// The hint is empty unless given. Labels are centred here, so the table below need not say so, and
// they pass -1 as tabOrder to stay out of the Tab sequence.
ControlDesign Control(ControlKind kind, const char* name, const char* caption, platform::Rect place,
                      platform::Anchors anchors, int tabOrder, const char* hint = "") {
  ControlDesign c;
  c.kind = kind;
  c.name = name;
  c.caption = caption;
  c.place = place;
  c.anchors = anchors;
  c.tabOrder = tabOrder;
  c.hint = hint;
  if (kind == ControlKind::Label) c.alignment = platform::Alignment::Centre;
  return c;
}

}  // namespace

platform::FormDesign MainFormDesign() {
  platform::FormDesign f;
  f.name = "MainForm";
  f.caption = OrvelloTitle;
  f.size = {341, 162};
  f.centred = true;
  f.minWidth = 349;
  f.minHeight = 189;
  f.maxHeight = 189;
  f.sizeable = true;
  f.minimizeButton = true;
  f.mainWindow = true;
  f.font.face = "MS Sans Serif";
  f.font.points = 8;
  // Must match the name of the Run button in the list below.
  f.defaultButton = "Start";

  // In the order of the Tab key; the labels take no focus.
  const platform::Anchors stretch = akLeft | akTop | akRight;
  // The fields end at x = 265 and the Browse buttons start at 272. Widening stretches the fields
  // and shifts the buttons by the same amount, so the gap of 7 stays.
  f.controls = {
      Control(ControlKind::Label, "Label1", "Source file (HTML):", {8, 8, 257, 17}, stretch, -1),
      Control(ControlKind::Edit, "edFileSour", "", {8, 24, 257, 21}, stretch, 0, kSameFileHint),
      Control(ControlKind::Button, "BrowseSour", "Browse...", {272, 24, 57, 21}, akTop | akRight, 1),
      Control(ControlKind::Label, "Label2", "Destination file (text):", {8, 56, 257, 17}, stretch, -1),
      Control(ControlKind::Edit, "edFileDest", "", {8, 72, 257, 21}, stretch, 2, kSameFileHint),
      Control(ControlKind::Button, "BrowseDest", "Browse...", {272, 72, 57, 21}, akTop | akRight, 3),
      // Anchored to neither side: it stays centred when the window widens.
      Control(ControlKind::Button, "Start", "&Run", {138, 116, 65, 33}, akBottom, 4),
      Control(ControlKind::Button, "bShowINI", "Show config...", {8, 120, 81, 25}, akLeft | akBottom, 5,
              "from INI file"),
      Control(ControlKind::Button, "bbAbout", "About...", {272, 120, 57, 25}, akRight | akBottom, 6),
  };
  return f;
}
