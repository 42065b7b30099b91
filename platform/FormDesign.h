// A window described apart from any window toolkit: the form and its controls
// with kind, name, caption, place, size, anchors, hint, font and tab order, the
// default and cancel buttons, the size limits, and pictures drawn as shapes.
//
// Each window of the programs is described once, with these types; the form
// bases of the toolkits (platform/qt/FormBase, platform/win32/FormBase) build
// windows from a description. What a window does (its handlers, painting of
// its own, dialogs, cursors, drag and drop) stays with the toolkit's window.
//
// Every place and size is in design pixels: laid out for 96 dots per inch and
// scaled in proportion on a screen with another setting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// --- Design pixels ----------------------------------------------------------

// Screen pixels per design pixel for a screen of `dotsPerInch` (logical) dots
// per inch: dotsPerInch / 96; 1 when the screen reports none.
double DesignScale(double dotsPerInch);
// `designPixels` at `scale` screen pixels per design pixel, rounded half up.
int ScaledPixels(int designPixels, double scale);

// --- Anchors ----------------------------------------------------------------

enum Anchor : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using Anchors = int;
// The framework's anchors for a control nobody set them for.
inline constexpr Anchors kDefaultAnchors = akLeft | akTop;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The anchor rule: where a control placed at `design` on a parent of
// `parentDesign` goes when the parent has become `parent` (all in the same
// pixels). Along each axis:
// - anchored to both sides, it keeps both distances and so stretches;
// - anchored to the far side only (right, bottom), it keeps its distance to it;
// - anchored to the near side only, it stays;
// - anchored to neither side, its centre keeps the same fraction of the
//   parent's extent (rounded half up); a parent of no extent leaves it.
// An extent never becomes negative.
Rect AnchorPlace(const Rect& design, const Size& parentDesign, const Size& parent, Anchors anchors);

// The on-screen rule: where a window of outer rectangle `window` goes so that
// it lies within `area` (the work area of its monitor: the screen less the
// taskbar). A window that fits keeps its size and is moved only as far as it
// must; one wider or higher than the area is shrunk to it along that axis.
Rect FitIntoArea(const Rect& window, const Rect& area);
// `window` centred on `area`, then fitted into it.
Rect CentreInArea(const Rect& window, const Rect& area);

// --- Colours and fonts -----------------------------------------------------------

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour of the design: the toolkit's default for the control, a fixed
// colour, or one of the system's named colours.
struct Colour {
  enum Kind { Default, Fixed, BtnFace, InactiveCaptionText } kind = Default;
  Rgb rgb;  // for Fixed
  friend bool operator==(const Colour&, const Colour&) = default;
};
inline constexpr Colour ColourOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Colour{Colour::Fixed, Rgb{r, g, b}};
}
// The framework's clMoneyGreen, and the classic palette's blue.
inline constexpr Colour kMoneyGreen = ColourOf(192, 220, 192);
inline constexpr Colour kBlue = ColourOf(0, 0, 255);
inline constexpr Colour kBtnFace{Colour::BtnFace, {}};
inline constexpr Colour kInactiveCaptionText{Colour::InactiveCaptionText, {}};

// Text that stays readable whatever the system's colours: a control keeps its
// designed background, and its text keeps the designed colour while that
// stands out from the background by the contrast ratio of the Web Content
// Accessibility Guidelines of at least kMinimumTextContrast; below it the
// text is black or white, whichever stands out more. (A system colour in the
// design, such as clInactiveCaptionText, can be any colour on a user's
// system: black on Windows 10's own scheme.)
inline constexpr double kMinimumTextContrast = 4.5;
// WCAG 2's relative luminance of an sRGB colour, 0 (black) to 1 (white).
double RelativeLuminance(const Rgb& colour);
// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
double ContrastRatio(const Rgb& a, const Rgb& b);
// The colour to draw text of colour `text` in on `background`.
Rgb ReadableTextColour(const Rgb& text, const Rgb& background);

// A font of the design. A control whose font has no face uses the form's.
struct FontDesign {
  // The kind of face to fall back on when `face` is not installed.
  enum Family { AnyFamily, Swiss, Modern };
  std::string face;
  int points = 0;  // the size in points, or
  int pixels = 0;  // the character height in design pixels (when points is 0)
  bool bold = false;
  bool fixedPitch = false;
  Family family = AnyFamily;
  friend bool operator==(const FontDesign&, const FontDesign&) = default;
};

// --- Pictures ---------------------------------------------------------------

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// One stroke of a picture: a closed polygon (outlined with the pen, filled
// with the brush) or a straight line (the pen only, `penWidth` pixels wide).
struct Shape {
  enum Kind { Polygon, Line } kind = Line;
  std::vector<Point> points;
  Rgb pen;
  Rgb brush;
  int penWidth = 1;
};

// A picture drawn in order from its shapes on a transparent grid of
// `width` x `height` pixels, shown centred in its control.
struct PictureDesign {
  int width = 0;
  int height = 0;
  std::vector<Shape> shapes;
};

// --- Controls and forms ---------------------------------------------------------

enum class ControlKind {
  Label,     // a caption; takes no focus
  Edit,      // a single-line edit field; caption: its text at start
  Button,    // a push button
  Memo,      // a multi-line text box; lines: its text at start
  Panel,     // a bevelled panel that holds other controls
  Picture,   // a picture drawn from shapes
  ListBox,   // a list with single selection, not sorted
  ComboBox,  // an edit field with a drop-down list, not sorted; caption: the edit text
  CheckBox,  // a check box, clear at start
  Custom,    // made by the window itself (an embedded browser); only placed
};

enum class Alignment { Left, Centre, Right };

// Which scroll bars a memo has. With the horizontal one lines do not wrap.
enum class ScrollBars { None, Vertical, Both };

struct ControlDesign {
  ControlKind kind = ControlKind::Label;
  std::string name;
  std::string caption;             // bytes of the ANSI code page
  Rect place;                      // relative to the parent
  Anchors anchors = kDefaultAnchors;
  std::string hint;                // shown on hover; empty: none
  FontDesign font;                 // no face: the form's font
  int tabOrder = -1;               // place in the Tab key's order; -1: not in it
  std::string parent;              // the name of the panel that holds it; empty: the form
  Alignment alignment = Alignment::Left;  // labels
  bool autoSize = false;           // labels: sized to their caption (place gives the size only as a guide)
  bool clickable = false;          // labels: raise a click event
  Colour background;               // Default: the parent's
  Colour textColour;               // Default: the window-text colour
  bool readOnly = false;           // memos and edits
  ScrollBars scrollBars = ScrollBars::None;  // memos
  std::vector<std::string> lines;  // memos: the lines at start
  PictureDesign picture;           // pictures
  int modalResult = 0;             // buttons: pressing closes the form with it (0: does not)
};

struct FormDesign {
  std::string name;
  std::string caption;
  // The size: the client area, or the outer size, frame included. An outer
  // size is met with the design's frame (kDesignFrameWidth x
  // kDesignFrameHeight) for a centred form; a form at a designed position is
  // placed and sized by its real frame once that is known.
  Size size;
  bool outerSize = false;
  // Placement: centred on the screen when first shown, or at `position` on
  // the screen (the frame's top left corner).
  bool centred = true;
  Point position;
  // Limits of the outer size; 0: none.
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  // The border: a sizeable frame, the system menu with the close box, and
  // which other title-bar buttons. The main window of a program shows in the
  // task bar; the others are its secondary windows.
  bool sizeable = true;
  bool minimizeButton = false;
  bool maximizeButton = false;
  bool mainWindow = false;
  Colour colour = kBtnFace;
  FontDesign font;
  std::string defaultButton;  // the name of the button Enter presses; empty: none
  std::string cancelButton;   // the name of the button Esc presses; empty: none
  // In the order of creation; a panel comes before the controls it holds.
  std::vector<ControlDesign> controls;

  // The control named `name`; null when there is none.
  const ControlDesign* Find(const std::string& name) const;
  ControlDesign* Find(const std::string& name);
  // The names of the controls in the Tab key's order.
  std::vector<std::string> TabOrder() const;
};

// The frame of a sizeable window in the design at 96 dpi: 4 pixels of border
// on each side and a 19-pixel caption. Outer sizes of the design less this
// frame give client sizes.
inline constexpr int kDesignFrameWidth = 8;
inline constexpr int kDesignFrameHeight = 27;

// The client size a form is made with: its size, less the design frame when
// that is an outer size.
Size DesignClientSize(const FormDesign& form);

// Modal results.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

}  // namespace platform
