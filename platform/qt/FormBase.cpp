/*
 * Turns a form design into live Qt widgets and keeps them laid out and behaving as the framework's
 * forms do. Build sets up the window first, then makes the controls in design order and records
 * each by name, so that later steps can find parents, tab neighbours and the default and cancel
 * buttons. Place stores a control's design rectangle with its parent's size at that moment, and
 * ApplyAnchors works out the geometry from these records again whenever the form is resized. Work
 * that depends on the real window frame waits for showEvent.
 */
#include "platform/qt/FormBase.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/BoxText.h"
#include "platform/Program.h"
#include "platform/TextRules.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtBoxes.h"

namespace platform {

std::string ApplicationTitle() {
  // Qt gives the application's name when no display name was set; the
  // framework's default title is made from the program file's name instead.
  const QString title = QGuiApplication::applicationDisplayName();
  // Qt gives no sign of whether the display name was set, so one equal to the application name
  // counts as unset, even if it was set on purpose.
  if (title.isEmpty() || title == QCoreApplication::applicationName())
    return DefaultTitle(ProgramPath());
  return ToAnsi(title);
}

namespace {

// The framework's fonts are rarely installed elsewhere. Their stand-ins are
// chosen for width: the designs give labels fixed sizes that fit the narrow
// "MS Sans Serif", and wider faces would be cut off.
void SubstituteFonts() {
  // The static's initialiser runs once per process, at the first form; later calls find it done.
  // Within each list the order counts: Qt tries the faces from first to last.
  static const bool done = [] {
    QFont::insertSubstitutions("MS Sans Serif",
                               {"Microsoft Sans Serif", "Liberation Sans", "Arial",
                                "DejaVu Sans Condensed", "DejaVu Sans"});
    QFont::insertSubstitutions("Courier New",
                               {"Liberation Mono", "Cousine", "DejaVu Sans Mono"});
    return true;
  }();
  (void)done;
}

}  // namespace

TForm::TForm(QWidget* parent) : QDialog(parent) { SubstituteFonts(); }

// Static and based on the primary screen, so all forms share one scale, whichever screen they are
// on. Without a screen, 96 dots per inch is assumed.
double TForm::Scale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return DesignScale(screen ? screen->logicalDotsPerInch() : 96.0);
}

int TForm::Px(int designPixels) { return ScaledPixels(designPixels, Scale()); }

void TForm::SetClientSize(int width, int height) { resize(Px(width), Px(height)); }

// The limits are outer sizes, while Qt limits the inside of a window, so the design's frame is
// taken off before scaling. Zero or less means no limit. The maximum needs its own test for that,
// because the 0 that client() returns would shrink the form to nothing instead of freeing it.
void TForm::SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  auto client = [](int outer, int frame) { return outer > 0 ? Px(outer - frame) : 0; };
  setMinimumSize(client(minWidth, kDesignFrameWidth), client(minHeight, kDesignFrameHeight));
  setMaximumSize(maxWidth > 0 ? client(maxWidth, kDesignFrameWidth) : QWIDGETSIZE_MAX,
                 maxHeight > 0 ? client(maxHeight, kDesignFrameHeight) : QWIDGETSIZE_MAX);
}

// The parent must have its design size when this is called, because its current size is recorded
// as the reference for the anchors. Build therefore sizes the form before it makes any control.
void TForm::Place(QWidget* control, int left, int top, int width, int height, Anchors anchors) {
  const QRect design(Px(left), Px(top), Px(width), Px(height));
  control->setGeometry(design);
  const QWidget* parent = control->parentWidget();
  anchored_.push_back({control, design, parent ? parent->size() : QSize(), anchors});
  // A control placed after the form was resized must land where its anchors say.
  ApplyAnchors();
}

void TForm::ApplyAnchors() {
  // Parents come before their children in the list, so a panel has its new
  // size before the controls on it are placed.
  for (const Anchored& a : anchored_) {
    // Without a control or a parent there is no size to measure against, so the entry is passed
    // over.
    if (!a.control || !a.control->parentWidget()) continue;
    const QSize parent = a.control->parentWidget()->size();
    // Worked out from the design rectangle each time, not from the present geometry, so rounding
    // errors do not add up over many resizes.
    const Rect r = AnchorPlace(Rect{a.design.x(), a.design.y(), a.design.width(), a.design.height()},
                               Size{a.parentDesign.width(), a.parentDesign.height()},
                               Size{parent.width(), parent.height()}, a.anchors);
    a.control->setGeometry(r.left, r.top, r.width, r.height);
  }
}

QImage PictureImage(const PictureDesign& design, int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  // At the design's own size the shapes are drawn pixel for pixel, without smoothing. Otherwise
  // the painter scales them: a design 32 wide drawn 64 wide has factor 2, so a point at x = 10
  // lands at 20. The inner test keeps a design with no extent from dividing by zero.
  if (width != design.width || height != design.height) {
    p.setRenderHint(QPainter::Antialiasing);
    if (design.width > 0 && design.height > 0)
      p.scale(double(width) / design.width, double(height) / design.height);
  }
  auto colour = [](const Rgb& c) { return QColor(c.r, c.g, c.b); };
  for (const Shape& shape : design.shapes) {
    QPolygon points;
    for (const Point& point : shape.points) points << QPoint(point.x, point.y);
    // The pen's width is scaled along with the points, except for width 0, which Qt draws one
    // pixel wide at any scale.
    p.setPen(QPen(colour(shape.pen), shape.penWidth));
    if (shape.kind == Shape::Polygon) {
      p.setBrush(colour(shape.brush));
      p.drawPolygon(points);
    } else {
      p.drawPolyline(points);
    }
  }
  // The painter must let go of the image before it is returned.
  p.end();
  return image;
}

QFont TForm::Font(const FontDesign& design) {
  QFont font(FromAnsi(design.face));
  // A point size takes precedence. Qt converts points by the screen's resolution itself, so only
  // the pixel size goes through Px.
  if (design.points > 0)
    font.setPointSize(design.points);
  else
    font.setPixelSize(Px(design.pixels));
  // The hints matter only when the named face is not found.
  if (design.family == FontDesign::Swiss) font.setStyleHint(QFont::SansSerif);
  if (design.family == FontDesign::Modern) font.setStyleHint(QFont::TypeWriter);
  if (design.fixedPitch) font.setFixedPitch(true);
  if (design.bold) font.setBold(true);
  return font;
}

// Default yields an invalid colour, so callers check the kind first and leave the palette alone in
// that case.
QColor TForm::ColourOf(const Colour& colour) const {
  switch (colour.kind) {
    case Colour::Fixed:
      return QColor(colour.rgb.r, colour.rgb.g, colour.rgb.b);
    case Colour::BtnFace:
      return palette().color(QPalette::Button);
    case Colour::InactiveCaptionText:
      // No counterpart in Qt's palette: its value in Windows' standard colour
      // scheme.
      return QColor(212, 208, 200);
    case Colour::Default:
      break;
  }
  return QColor();
}

namespace {

void SetBackground(QWidget* w, const QColor& colour) {
  // Buttons paint with the Button role by default; the framework's colour is
  // the whole control's background.
  w->setBackgroundRole(QPalette::Window);
  // Without this a plain child widget leaves its background unpainted and the parent shows
  // through.
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
}

Qt::Alignment AlignmentOf(Alignment alignment) {
  switch (alignment) {
    case Alignment::Centre:
      return Qt::AlignCenter;
    case Alignment::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

void TForm::Build(const FormDesign& design, const CustomControl& custom) {
  setObjectName(QString::fromStdString(design.name));
  setWindowTitle(FromAnsi(design.caption));
  Qt::WindowFlags flags = (design.mainWindow ? Qt::Window : Qt::Dialog) | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (design.minimizeButton) flags |= Qt::WindowMinimizeButtonHint;
  if (design.maximizeButton) flags |= Qt::WindowMaximizeButtonHint;
  // Qt hides a visible window when its flags change, so Build belongs before the form is shown.
  setWindowFlags(flags);
  // Set before the controls exist; those without a font of their own inherit it, and self-sizing
  // labels are measured with it.
  if (!design.font.face.empty()) setFont(Font(design.font));
  if (design.colour.kind != Colour::Default) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourOf(design.colour));
    setPalette(palette);
    setAutoFillBackground(true);
  }
  SetCentredOnScreen(design.centred);
  const Size client = DesignClientSize(design);
  SetClientSize(client.width, client.height);
  if (!design.centred) {
    move(Px(design.position.x), Px(design.position.y));
    if (design.outerSize) {
      // Until the real frame is known, the outer size stands for the client's.
      resize(Px(design.size.width), Px(design.size.height));
      // Kept for showEvent, which takes off the real frame and then clears it.
      outerOnShow_ = size();
    }
  }
  // Qt resizes the form at once if it lies outside these limits, so they are set before Place
  // records the form's size.
  SetOuterSizeLimits(design.minWidth, design.minHeight, design.maxWidth, design.maxHeight);

  for (const ControlDesign& c : design.controls) {
    QWidget* parent = this;
    // A parent has to come before its children in the design's list. ApplyAnchors relies on the
    // same order. When the lookup gives null, the control goes on the form itself.
    if (!c.parent.empty()) parent = Control<QWidget>(c.parent);
    QWidget* control = MakeControl(c, parent != nullptr ? parent : this, custom);
    named_[c.name] = control;
  }
  const std::vector<std::string> order = design.TabOrder();
  // Linked pair by pair from the front: for A, B, C the calls are (A, B) and then (B, C). A list
  // of none or one needs no link.
  for (std::size_t i = 1; i < order.size(); ++i)
    setTabOrder(Control<QWidget>(order[i - 1]), Control<QWidget>(order[i]));
  if (!design.defaultButton.empty()) SetDefaultButton(Control<QPushButton>(design.defaultButton));
  if (!design.cancelButton.empty()) SetCancelButton(Control<QPushButton>(design.cancelButton));
}

// Makes the widget for the kind, then applies the properties common to all kinds. The order of the
// later steps matters: font and colours come before measuring and placing. The Qt parent owns the
// result.
QWidget* TForm::MakeControl(const ControlDesign& c, QWidget* parent, const CustomControl& custom) {
  QWidget* control = nullptr;
  switch (c.kind) {
    case ControlKind::Label: {
      QLabel* label = c.clickable ? new TLabel(parent) : new QLabel(parent);
      label->setText(FromAnsi(c.caption));
      label->setAlignment(AlignmentOf(c.alignment));
      control = label;
      break;
    }
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(FromAnsi(c.caption), parent);
      edit->setReadOnly(c.readOnly);
      control = edit;
      break;
    }
    case ControlKind::Button:
      control = new QPushButton(FromAnsi(c.caption), parent);
      break;
    case ControlKind::Memo: {
      auto* memo = new QPlainTextEdit(parent);
      memo->setReadOnly(c.readOnly);
      // The framework's memo passes Tab on to the next control.
      memo->setTabChangesFocus(true);
      // With both bars, long lines are scrolled to instead of wrapped. With the vertical bar
      // alone, wrapping stays on and the horizontal bar is not needed.
      if (c.scrollBars == ScrollBars::Both) {
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      } else if (c.scrollBars == ScrollBars::Vertical) {
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      }
      QStringList lines;
      for (const std::string& line : c.lines) lines << FromAnsi(line);
      if (!c.lines.empty()) memo->setPlainText(lines.join('\n'));
      control = memo;
      break;
    }
    case ControlKind::Panel: {
      auto* panel = new QFrame(parent);
      // Lowered outside, raised inside.
      panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
      control = panel;
      break;
    }
    case ControlKind::Picture: {
      auto* picture = new QLabel(parent);
      // Drawn at the picture's own size, without Px, so PictureImage neither scales nor smooths
      // it; the label centres it.
      picture->setPixmap(QPixmap::fromImage(PictureImage(c.picture, c.picture.width, c.picture.height)));
      picture->setAlignment(Qt::AlignCenter);
      control = picture;
      break;
    }
    case ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setSortingEnabled(false);
      list->setUniformItemSizes(true);
      control = list;
      break;
    }
    case ControlKind::ComboBox: {
      auto* box = new QComboBox(parent);
      // Text can be typed freely, but it is neither added to the list nor completed from it.
      box->setEditable(true);
      box->setInsertPolicy(QComboBox::NoInsert);
      box->setCompleter(nullptr);
      box->setEditText(FromAnsi(c.caption));
      control = box;
      break;
    }
    case ControlKind::CheckBox: {
      auto* check = new QCheckBox(FromAnsi(c.caption), parent);
      check->setChecked(false);
      control = check;
      break;
    }
    case ControlKind::Custom:
      // The callback may be empty or decline by returning null. A plain widget then takes the
      // place, since the code below needs a control.
      if (custom) control = custom(c, parent);
      if (control == nullptr) control = new QWidget(parent);
      break;
  }
  control->setObjectName(QString::fromStdString(c.name));
  if (!c.hint.empty()) control->setToolTip(FromAnsi(c.hint));
  if (!c.font.face.empty()) control->setFont(Font(c.font));
  // Must precede the readability step, which reads the background role and palette set here.
  if (c.background.kind != Colour::Default) SetBackground(control, ColourOf(c.background));
  if (c.textColour.kind != Colour::Default || c.background.kind != Colour::Default) {
    // The designed colours, made readable on each other.
    QPalette palette = control->palette();
    const QColor text = c.textColour.kind != Colour::Default ? ColourOf(c.textColour)
                                                             : palette.color(QPalette::WindowText);
    const QColor background = palette.color(control->backgroundRole());
    const Rgb readable = ReadableTextColour(Rgb{static_cast<std::uint8_t>(text.red()),
                                                static_cast<std::uint8_t>(text.green()),
                                                static_cast<std::uint8_t>(text.blue())},
                                            Rgb{static_cast<std::uint8_t>(background.red()),
                                                static_cast<std::uint8_t>(background.green()),
                                                static_cast<std::uint8_t>(background.blue())});
    palette.setColor(QPalette::WindowText, QColor(readable.r, readable.g, readable.b));
    control->setPalette(palette);
  }
  // A modal result on a control that is not a button is ignored.
  if (c.modalResult != mrNone) {
    if (auto* button = qobject_cast<QAbstractButton*>(control)) SetModalResult(button, c.modalResult);
  }
  auto* label = qobject_cast<QLabel*>(control);
  if (c.autoSize && label != nullptr) {
    // Sized to its caption, as the framework's labels are; it stays where it is.
    label->setMargin(0);
    // Measures the caption in the font set above.
    label->adjustSize();
    // This label bypasses Place and so has no entry in anchored_; its anchors have no effect when
    // the form is resized.
    label->move(Px(c.place.left), Px(c.place.top));
  } else {
    Place(control, c.place.left, c.place.top, c.place.width, c.place.height, c.anchors);
  }
  return control;
}

// The previous button loses its default look first, so that two are never marked through this
// method. Null leaves the form without a default button.
void TForm::SetDefaultButton(QPushButton* button) {
  if (defaultButton_) defaultButton_->setDefault(false);
  defaultButton_ = button;
  if (button) button->setDefault(true);
}

void TForm::SetCancelButton(QPushButton* button) { cancelButton_ = button; }

void TForm::SetModalResult(QAbstractButton* button, int result) {
  // Slots run in the order of connection: connect the button's handlers first.
  connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
}

// Closing the window from its title bar ends exec() with Rejected, which callers see as mrCancel.
// Other results, such as those passed to done() by SetModalResult, come back unchanged.
int TForm::ShowModal() {
  const int result = exec();
  return result == QDialog::Rejected ? mrCancel : result;
}

// An exception ends the handler where it was thrown; the error is shown and control returns to the
// event loop as usual.
void TForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // Nothing may cross the event loop.
    QtShowError(HandledErrorMessage(), ApplicationTitle());
  }
}

// The clicked button is passed as Sender, so one handler can serve several buttons. With the form
// as context, the connection ends when the form is destroyed.
void TForm::OnClick(QAbstractButton* button, std::function<void(QObject* Sender)> handler) {
  connect(button, &QAbstractButton::clicked, this,
          [button, handler = std::move(handler)] { Guarded([&] { handler(button); }); });
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // Only keys that the focused control left alone arrive here.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  QPushButton* target = nullptr;
  // The keypad's Enter carries a modifier of its own, removed above so that it counts as plain.
  // With Shift, Ctrl or Alt held, neither button is chosen.
  if (mods == Qt::NoModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) target = defaultButton_;
    if (event->key() == Qt::Key_Escape) target = cancelButton_;
  }
  // A hidden or disabled button is not clicked; the key then goes on to QWidget.
  if (target && target->isVisible() && target->isEnabled()) {
    target->click();
    return;
  }
  // Past QDialog: it would close the form on Esc without a cancel button.
  QWidget::keyPressEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // One pass covers controls on panels too, as they are in the same list.
  ApplyAnchors();
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!outerOnShow_.isEmpty() && isWindow()) {
    // The design's size is the outer size, frame included; Qt sizes the inside.
    const QSize frame = frameGeometry().size() - geometry().size();
    // An outer size of 400 by 300 with a frame of 10 by 36 leaves 390 by 264 for the inside.
    resize(outerOnShow_ - frame);
    // Cleared so that showing the form again keeps the size it has by then.
    outerOnShow_ = QSize();
  }
  // Spontaneous show events come from the window system, as when a minimised window is restored;
  // the form then stays where the user put it.
  if (centred_ && !event->spontaneous()) {
    if (const QScreen* s = screen()) {
      QRect frame = frameGeometry();
      // The available area leaves out taskbars and the like, and the frame is centred as a whole,
      // title bar included.
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Qt sends the release to the label that was pressed even if the pointer has left it, so
  // releasing outside cancels the click. An empty OnClick is skipped.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
}

}  // namespace platform
