/*
 * Describes the About box and its two pictures as plain data; no window is created here. Small
 * helpers fill in what the sheets, lines, fonts, labels and pictures have in common, and
 * AboutBoxDesign sets the form's own properties, then appends the controls one after another.
 * Controls are tied together by name: parent, defaultButton and cancelButton hold texts, so
 * renaming a control means changing those texts as well. The product, version, maker and link
 * texts come from the constants in windowrules.h. Every call builds a fresh design, so callers
 * share no state.
 */
#include "converter/forms/AboutBoxDesign.h"

#include "converter/forms/windowrules.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;
using platform::Alignment;
using platform::ControlDesign;
using platform::ControlKind;
using platform::FontDesign;
using platform::Point;
using platform::Rgb;
using platform::Shape;

namespace {

// The colours of the classic icon palette used below.
constexpr Rgb kBlack{0, 0, 0}, kMaroon{128, 0, 0}, kGreen{0, 128, 0}, kNavy{0, 0, 128}, kSilver{192, 192, 192},
    kRed{255, 0, 0}, kLime{0, 255, 0}, kYellow{255, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// The empty braces stand where Sheet passes its paper colour: a line has nothing to fill.
Shape Line(Point from, Point to, Rgb colour, int width = 1) {
  return Shape{Shape::Line, {from, to}, colour, {}, width};
}

// A sheet of paper with a folded corner.
void Sheet(std::vector<Shape>& shapes, int left, int top, int width, int height, Rgb paper) {
  // The fold cuts the top right corner. For the sheet at left 4, top 1, width 22 the outline
  // leaves the top edge at (20, 1) and meets the right edge at (26, 7).
  const int fold = 6;
  shapes.push_back(Shape{Shape::Polygon,
                         {{left, top},
                          {left + width - fold, top},
                          {left + width, top + fold},
                          {left + width, top + height},
                          {left, top + height}},
                         kBlack,
                         paper,
                         1});
  // The turned-down corner shares its slanted edge with the outline above, so both polygons must
  // use the same fold value or a gap appears between them.
  shapes.push_back(Shape{Shape::Polygon,
                         {{left + width - fold, top}, {left + width - fold, top + fold}, {left + width, top + fold}},
                         kBlack,
                         kSilver,
                         1});
}

FontDesign SansSerif(int points, bool bold) {
  FontDesign f;
  f.face = "MS Sans Serif";
  f.points = points;
  f.bold = bold;
  return f;
}

// Puts the label in Panel1, so place counts from the panel's corner and not the form's. A label
// that belongs on the form itself must clear parent afterwards, as lbMainURL does.
ControlDesign Label(const char* name, const char* caption, platform::Rect place, Alignment alignment,
                    FontDesign font = {}) {
  ControlDesign c;
  c.kind = ControlKind::Label;
  c.name = name;
  c.caption = caption;
  c.place = place;
  c.alignment = alignment;
  c.font = std::move(font);
  c.parent = "Panel1";
  return c;
}

// Takes the drawing by value and moves it into the control, so the design owns its shapes. Like
// Label, it places the control inside Panel1.
ControlDesign Picture(const char* name, platform::Rect place, platform::PictureDesign picture) {
  ControlDesign c;
  c.kind = ControlKind::Picture;
  c.name = name;
  c.place = place;
  c.picture = std::move(picture);
  c.parent = "Panel1";
  return c;
}

}  // namespace

platform::PictureDesign AboutMarkupPictureDesign() {
  platform::PictureDesign p{32, 32, {}};
  // A page of markup: angle brackets around a slash, lines of text below.
  Sheet(p.shapes, 4, 1, 22, 29, kWhite);
  // Two strokes meeting at (8, 13) make the left bracket; the next two meet at (22, 13) and mirror
  // it.
  p.shapes.push_back(Line({12, 9}, {8, 13}, kRed, 2));
  p.shapes.push_back(Line({8, 13}, {12, 17}, kRed, 2));
  p.shapes.push_back(Line({18, 9}, {22, 13}, kRed, 2));
  p.shapes.push_back(Line({22, 13}, {18, 17}, kRed, 2));
  p.shapes.push_back(Line({16, 8}, {14, 18}, kBlue, 2));
  // Gives three text lines, at y = 21, 24 and 27, which stay above the sheet's bottom edge at y =
  // 30.
  for (int y = 21; y <= 27; y += 3) p.shapes.push_back(Line({8, y}, {22, y}, kNavy));
  return p;
}

platform::PictureDesign AboutTextPictureDesign() {
  platform::PictureDesign p{32, 32, {}};
  // Text coming out of a page: lines of text and a green arrow.
  Sheet(p.shapes, 9, 1, 21, 29, kYellow);
  // Six lines, y = 6 to 26 in steps of 4, with alternating lengths for a ragged right margin: 10,
  // 18 and 26 leave remainder 2 and run to x = 26, while 6, 14 and 22 leave 6 and stop at x = 23.
  for (int y = 6; y <= 26; y += 4) p.shapes.push_back(Line({12, y}, {y % 8 == 2 ? 26 : 23, y}, kBlack));
  // Lies on the left part of the last black line, which is also at y = 26, so it has to come after
  // the loop to be listed on top of it.
  p.shapes.push_back(Line({12, 26}, {19, 26}, kMaroon));
  p.shapes.push_back(
      Shape{Shape::Polygon, {{1, 12}, {8, 12}, {8, 8}, {15, 15}, {8, 22}, {8, 18}, {1, 18}}, kGreen, kLime, 1});
  return p;
}

platform::FormDesign AboutBoxDesign() {
  platform::FormDesign f;
  f.name = "AboutBox";
  f.caption = "About";
  f.size = {338, 323};
  f.centred = true;
  // Equal minimum and maximum keep the width fixed, so only the height can change; the controls'
  // horizontal anchors have no extra width to share out.
  f.minWidth = 346;
  f.maxWidth = 346;
  f.minHeight = 350;
  f.maxHeight = 500;
  f.sizeable = true;
  f.font = SansSerif(8, false);
  f.defaultButton = "OKButton";
  f.cancelButton = "OKButton";

  ControlDesign panel;
  panel.kind = ControlKind::Panel;
  panel.name = "Panel1";
  panel.place = {8, 8, 321, 241};
  // Anchored on all four sides, the panel takes up the extra height when the box is made taller,
  // and mmInfo inside it does the same.
  panel.anchors = akLeft | akTop | akRight | akBottom;
  f.controls.push_back(panel);

  // The memo first: it is the first control to take the focus.
  ControlDesign info;
  info.kind = ControlKind::Memo;
  info.name = "mmInfo";
  info.parent = "Panel1";
  info.place = {8, 96, 305, 137};
  info.anchors = akLeft | akTop | akRight | akBottom;
  info.readOnly = true;
  info.scrollBars = platform::ScrollBars::Vertical;
  // Filled by position, so the values depend on the order of FontDesign's members; inserting a
  // member there would shift them.
  info.font = FontDesign{"Courier New", 9, 0, false, true, FontDesign::Modern};
  info.lines = AboutInfoLines();
  info.tabOrder = 0;
  f.controls.push_back(info);

  f.controls.push_back(Picture("Image1", {8, 32, 32, 32}, AboutMarkupPictureDesign()));
  f.controls.push_back(Picture("Image2", {43, 16, 32, 32}, AboutTextPictureDesign()));
  // The captions end at x = 86 + 73 = 159 and their values start at 168, on the same y, so each
  // pair reads as one row. Move both together.
  f.controls.push_back(Label("ProductName", "Product Name", {86, 16, 73, 17}, Alignment::Right));
  f.controls.push_back(Label("Version", "Version", {86, 36, 73, 17}, Alignment::Right));
  f.controls.push_back(Label("Copyright", "Copyright:", {8, 72, 57, 17}, Alignment::Right, SansSerif(9, false)));
  f.controls.push_back(Label("Label1", kProductNameText, {168, 16, 145, 17}, Alignment::Left, SansSerif(11, true)));
  f.controls.push_back(Label("Label2", kVersionText, {168, 36, 145, 17}, Alignment::Left, SansSerif(11, true)));
  f.controls.push_back(Label("Label3", kMakerText, {72, 72, 241, 17}, Alignment::Left, SansSerif(9, true)));
  // Find looks the labels up by name and its result is used unchecked, so this loop must come
  // after the three labels are added and must spell their names exactly.
  for (const char* name : {"Label1", "Label2", "Label3"}) f.Find(name)->textColour = platform::kBlue;

  ControlDesign link = Label("lbMainURL", kHomePageText, {85, 256, 169, 17}, Alignment::Left, SansSerif(10, true));
  // Moves the link out of Panel1, so its place counts from the form: y = 256 is just below the
  // panel, which ends at 8 + 241 = 249.
  link.parent.clear();
  link.clickable = true;
  // Sized to its address, as the framework's labels are by default: the
  // designed 169 pixels are a pixel-font measure that other faces exceed.
  link.autoSize = true;
  link.hint = "The main URL of homepage";
  f.controls.push_back(link);

  ControlDesign ok;
  ok.kind = ControlKind::Button;
  ok.name = "OKButton";
  ok.caption = "OK";
  ok.place = {131, 287, 75, 25};
  // Tied to the bottom only, the button follows the lower edge. It spans x = 131 to 206, the
  // middle of the 338 wide client area.
  ok.anchors = akBottom;
  ok.modalResult = platform::mrOk;
  ok.tabOrder = 1;
  f.controls.push_back(ok);
  return f;
}
