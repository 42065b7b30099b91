#include "platform/qt/FormBase.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <exception>

#include "platform/Program.h"
#include "platform/TextRules.h"
#include "platform/qt/QtBoxes.h"

namespace platform {

std::string ApplicationTitle() {
  // Qt gives the application's name when no display name was set; the
  // framework's default title is made from the program file's name instead.
  const QString title = QGuiApplication::applicationDisplayName();
  if (title.isEmpty() || title == QCoreApplication::applicationName())
    return DefaultTitle(ProgramPath());
  return title.toLocal8Bit().toStdString();
}

namespace {

// The framework's fonts are rarely installed elsewhere. Their stand-ins are
// chosen for width: the designs give labels fixed sizes that fit the narrow
// "MS Sans Serif", and wider faces would be cut off.
void SubstituteFonts() {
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

double DesignScale(double logicalDpi) { return logicalDpi > 0 ? logicalDpi / 96.0 : 1.0; }

double TForm::Scale() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return DesignScale(screen ? screen->logicalDotsPerInch() : 96.0);
}

int TForm::Px(int designPixels) { return qRound(designPixels * Scale()); }

void TForm::SetClientSize(int width, int height) { resize(Px(width), Px(height)); }

void TForm::SetOuterSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  auto client = [](int outer, int frame) { return outer > 0 ? Px(outer - frame) : 0; };
  setMinimumSize(client(minWidth, kDesignFrameWidth), client(minHeight, kDesignFrameHeight));
  setMaximumSize(maxWidth > 0 ? client(maxWidth, kDesignFrameWidth) : QWIDGETSIZE_MAX,
                 maxHeight > 0 ? client(maxHeight, kDesignFrameHeight) : QWIDGETSIZE_MAX);
}

void TForm::Place(QWidget* control, int left, int top, int width, int height, Anchors anchors) {
  const QRect design(Px(left), Px(top), Px(width), Px(height));
  control->setGeometry(design);
  const QWidget* parent = control->parentWidget();
  anchored_.push_back({control, design, parent ? parent->size() : QSize(), anchors});
  // A control placed after the form was resized must land where its anchors say.
  ApplyAnchors();
}

void TForm::ApplyAnchors() {
  // Along one axis: the new start and extent of a control.
  auto axis = [](int start, int extent, int parentDesign, int parent, bool first, bool second,
                 int& outStart, int& outExtent) {
    const int grown = parent - parentDesign;
    outStart = start;
    outExtent = extent;
    if (first && second) {
      outExtent = extent + grown;
    } else if (second) {
      outStart = start + grown;
    } else if (!first && parentDesign > 0) {
      // Anchored to neither side: the centre stays at the same fraction.
      const double centre = (start + extent / 2.0) / parentDesign;
      outStart = qRound(centre * parent - extent / 2.0);
    }
  };
  // Parents come before their children in the list, so a panel has its new
  // size before the controls on it are placed.
  for (const Anchored& a : anchored_) {
    if (!a.control || !a.control->parentWidget()) continue;
    const QSize parent = a.control->parentWidget()->size();
    int x, w, y, h;
    axis(a.design.x(), a.design.width(), a.parentDesign.width(), parent.width(),
         a.anchors & akLeft, a.anchors & akRight, x, w);
    axis(a.design.y(), a.design.height(), a.parentDesign.height(), parent.height(),
         a.anchors & akTop, a.anchors & akBottom, y, h);
    a.control->setGeometry(x, y, qMax(0, w), qMax(0, h));
  }
}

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

int TForm::ShowModal() {
  const int result = exec();
  return result == QDialog::Rejected ? mrCancel : result;
}

void TForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    QtShowError(e.what(), ApplicationTitle());
  } catch (...) {
    // Nothing may cross the event loop; an error without a message shows none.
    QtShowError("", ApplicationTitle());
  }
}

void TForm::OnClick(QAbstractButton* button, std::function<void(QObject* Sender)> handler) {
  connect(button, &QAbstractButton::clicked, this,
          [button, handler = std::move(handler)] { Guarded([&] { handler(button); }); });
}

void TForm::keyPressEvent(QKeyEvent* event) {
  // Only keys that the focused control left alone arrive here.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  QPushButton* target = nullptr;
  if (mods == Qt::NoModifier) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) target = defaultButton_;
    if (event->key() == Qt::Key_Escape) target = cancelButton_;
  }
  if (target && target->isVisible() && target->isEnabled()) {
    target->click();
    return;
  }
  // Past QDialog: it would close the form on Esc without a cancel button.
  QWidget::keyPressEvent(event);
}

void TForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  ApplyAnchors();
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (centred_ && !event->spontaneous()) {
    if (const QScreen* s = screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(s->availableGeometry().center());
      move(frame.topLeft());
    }
  }
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
    OnClick();
}

}  // namespace platform
