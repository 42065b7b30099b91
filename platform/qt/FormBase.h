// The form of the window framework, on Qt.
//
// A form is built from its description (platform/FormDesign.h): Build makes
// the controls of each kind, names them, and gives them their captions,
// places, anchors, hints, fonts, colours and the Tab key's order. What our
// windows expect of a form and Qt does not give as such:
// - geometry in design pixels, laid out for 96 dots per inch and scaled for the
//   screen (Scale());
// - anchors: a control keeps its distance to the anchored edges of its parent
//   when the parent is resized; a control anchored to neither side of an axis
//   keeps its centre at the same fraction of the parent's extent (the one
//   anchor rule, AnchorPlace);
// - a default button pressed by Enter and a cancel button pressed by Esc, when
//   the control with the focus does not use the key itself;
// - modal showing with a result (ShowModal, SetModalResult);
// - errors that leave a creation or an event handler shown by the framework's
//   error display, the program going on (Guarded).
#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/FormDesign.h"

class QAbstractButton;
class QPushButton;

namespace platform {

// The application title: the display name set for the running application,
// as bytes of the ANSI code page; where none was set, the framework's default,
// platform::DefaultTitle of the program file. Captions of the framework's boxes.
std::string ApplicationTitle();

// Screen pixels per design pixel for a screen of `logicalDpi` logical dots
// per inch: logicalDpi / 96 (1 when the screen reports none).
double DesignScale(double logicalDpi);

// The picture of `design` at `width` x `height` pixels: at the design's own
// size pixel-exact (no smoothing, so only the shapes' colours appear), at any
// other size the same drawing, smoothed.
QImage PictureImage(const PictureDesign& design, int width, int height);

class TForm : public QDialog {
 public:
  explicit TForm(QWidget* parent = nullptr);

  // Makes a control of kind Custom (an embedded browser) as a child of
  // `parent`. Null: a plain widget holds the place.
  using CustomControl = std::function<QWidget*(const ControlDesign& design, QWidget* parent)>;

  // Builds the form from `design`: its caption, border, font, colour, size,
  // limits and placement, then its controls in the design's order, the Tab
  // key's order and the default and cancel buttons. Control() then finds the
  // controls by name; each also carries its name as its object name.
  void Build(const FormDesign& design, const CustomControl& custom = {});

  // The control named `name` made by Build, as a `T`; null when there is none
  // or it is of another kind.
  template <typename T>
  T* Control(const std::string& name) const {
    auto found = named_.find(name);
    return found != named_.end() ? dynamic_cast<T*>(found->second.data()) : nullptr;
  }

  // The font of a design, its pixel sizes scaled for this screen.
  static QFont Font(const FontDesign& design);
  // A colour of a design; Default gives an invalid colour.
  QColor ColourOf(const Colour& colour) const;

  // Screen pixels per design pixel on the primary screen: DesignScale of its
  // logical dots per inch.
  static double Scale();
  // `designPixels` on this screen.
  static int Px(int designPixels);

  // The client area in design pixels; anchors are measured against it.
  void SetClientSize(int width, int height);
  // Limits of the outer size in design pixels (the design frame included);
  // 0 for a maximum means none.
  void SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);

  // Places `control` at `left`, `top` with the size `width` x `height`, design
  // pixels relative to its parent, which must already have its own size, and
  // keeps it anchored from now on.
  void Place(QWidget* control, int left, int top, int width, int height,
             Anchors anchors = kDefaultAnchors);

  void SetDefaultButton(QPushButton* button);
  void SetCancelButton(QPushButton* button);
  QPushButton* DefaultButton() const { return defaultButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  // A press of `button` closes the form with `result`; handlers of the press
  // still run, the modal loop ends once the press is handled.
  void SetModalResult(QAbstractButton* button, int result);

  // Centres the form on its screen whenever it is shown while hidden
  // (the framework's "screen centre" position).
  void SetCentredOnScreen(bool centred) { centred_ = centred; }

  // Shows the form modally; returns the modal result when it is closed
  // (mrCancel when closed from the title bar).
  int ShowModal();

  // Runs `handler`, showing an error that leaves it as the framework does:
  // QtShowError with the application title as caption.
  static void Guarded(const std::function<void()>& handler);

  // Connects a click of `button` to `handler`, guarded.
  void OnClick(QAbstractButton* button, std::function<void(QObject* Sender)> handler);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Anchored {
    QPointer<QWidget> control;
    QRect design;       // place at design size, screen pixels
    QSize parentDesign; // the parent's size at that time, screen pixels
    Anchors anchors;
  };
  void ApplyAnchors();
  QWidget* MakeControl(const ControlDesign& design, QWidget* parent, const CustomControl& custom);

  std::vector<Anchored> anchored_;
  std::map<std::string, QPointer<QWidget>> named_;
  // A form placed at a designed position gets its outer size once its frame
  // is known, when it is first shown; empty: nothing to do.
  QSize outerOnShow_;
  QPushButton* defaultButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool centred_ = false;
};

// A label with a click event.
class TLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace platform
