/*
 * Builds the main window in Qt and connects its buttons to the converter. The constructor creates
 * the controls and dialogs, attaches the click handlers and finally calls FormCreate, which loads
 * the configuration into tables_. StartClick hands the two fields' texts and those tables to
 * StartRun, which reports back through QtRunFace. An event filter on both fields lets a dropped
 * file fill them in, as the Browse dialogs do.
 */
#include "converter/mainform.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "converter/INIFile.h"
#include "converter/UAbout.h"
#include "converter/ushowconfig.h"
#include "platform/qt/QtBoxes.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

// Starts as null, and constructing a TMainForm does not set it.
TMainForm* MainForm = nullptr;

namespace {

// Bytes of the ANSI code page to and from Qt's text.
std::string ToAnsi(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The first local file among dropped data, or an empty text.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  // Takes the first local file and ignores the rest: a web address followed by two files gives the
  // first of the two files.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
  return {};
}

// Lets a file dropped on an edit field replace the field's text by the file's
// full path. Text and everything else dropped keeps Qt's own handling.
class FileDropTarget : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true ends the event here; returning false passes it on to the edit field, which is
  // how dropped text keeps working.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      // Enter and move events are handled alike, since the field's own handling would otherwise
      // decide on the moves. The cast holds for both because Qt derives its drag enter event from
      // the drag move event.
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DroppedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        // The cast is unchecked, so this filter may be installed on QLineEdit objects only. The
        // whole text is replaced, not inserted at the cursor.
        static_cast<QLineEdit*>(watched)->setText(file);
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
};

// Run's hourglass and box in Qt.
class QtRunFace final : public RunFace {
 public:
  void SetBusy(bool busy) override {
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false.
    // Busy in windowrules.cpp provides that pairing.
    if (busy)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void ShowMessage(const std::string& text) override {
    platform::QtShowMessage(text, platform::ApplicationTitle());
  }
};

// MainFormDesign.h has a constant of the same name and text; including it here as well would make
// the name ambiguous.
constexpr char kSameFileHint[] = "Source and destination files must not be same!";

}  // namespace

// Everything created with this as parent is deleted along with the form, so there is no clean-up
// code. The loading of the configuration comes last, when all controls, dialogs and handlers
// exist.
TMainForm::TMainForm(std::string configPath, Tables& tables, platform::FileSystem& fs, QWidget* parent)
    : TForm(parent), configPath_(std::move(configPath)), tables_(tables), fs_(fs) {
  setObjectName("MainForm");
  setWindowTitle(OrvelloTitle);
  // Sizeable; system menu and minimise, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont("MS Sans Serif", 8));
  SetCentredOnScreen(true);
  SetClientSize(341, 162);
  // Outer height exactly 189, width at least 349: only wider than designed.
  SetOuterSizeLimits(349, 189, 0, 189);

  // One filter serves both edit fields; it keeps no state of its own and learns the field from the
  // event's target.
  auto* drops = new FileDropTarget(this);

  Label1 = new QLabel("Source file (HTML):", this);
  Label1->setObjectName("Label1");
  Label1->setAlignment(Qt::AlignCenter);
  Place(Label1, 8, 8, 257, 17, akLeft | akTop | akRight);

  edFileSour = new QLineEdit(this);
  edFileSour->setObjectName("edFileSour");
  edFileSour->setToolTip(kSameFileHint);
  edFileSour->installEventFilter(drops);
  Place(edFileSour, 8, 24, 257, 21, akLeft | akTop | akRight);

  BrowseSour = new QPushButton("Browse...", this);
  BrowseSour->setObjectName("BrowseSour");
  Place(BrowseSour, 272, 24, 57, 21, akTop | akRight);

  Label2 = new QLabel("Destination file (text):", this);
  Label2->setObjectName("Label2");
  Label2->setAlignment(Qt::AlignCenter);
  Place(Label2, 8, 56, 257, 17, akLeft | akTop | akRight);

  edFileDest = new QLineEdit(this);
  edFileDest->setObjectName("edFileDest");
  edFileDest->setToolTip(kSameFileHint);
  edFileDest->installEventFilter(drops);
  Place(edFileDest, 8, 72, 257, 21, akLeft | akTop | akRight);

  BrowseDest = new QPushButton("Browse...", this);
  BrowseDest->setObjectName("BrowseDest");
  Place(BrowseDest, 272, 72, 57, 21, akTop | akRight);

  Start = new QPushButton("&Run", this);
  Start->setObjectName("Start");
  // With no side anchor the button is meant to stay in the middle: it spans x = 138 to 203,
  // centred in a client width of 341.
  Place(Start, 138, 116, 65, 33, akBottom);
  SetDefaultButton(Start);

  bShowINI = new QPushButton("Show config...", this);
  bShowINI->setObjectName("bShowINI");
  bShowINI->setToolTip("from INI file");
  Place(bShowINI, 8, 120, 81, 25, akLeft | akBottom);

  bbAbout = new QPushButton("About...", this);
  bbAbout->setObjectName("bbAbout");
  Place(bbAbout, 272, 120, 57, 25, akRight | akBottom);

  // Each call puts its second control right after its first, so the pairs must be given as one
  // chain from front to back; reordering the calls can break the sequence.
  setTabOrder(edFileSour, BrowseSour);
  setTabOrder(BrowseSour, edFileDest);
  setTabOrder(edFileDest, BrowseDest);
  setTabOrder(BrowseDest, Start);
  setTabOrder(Start, bShowINI);
  setTabOrder(bShowINI, bbAbout);

  OpenFileDialog = new platform::TOpenDialog(this);
  OpenFileDialog->setObjectName("OpenFileDialog");
  OpenFileDialog->SetFilter(kOpenFileFilter);
  SaveFileDialog = new platform::TSaveDialog(this);
  SaveFileDialog->setObjectName("SaveFileDialog");
  SaveFileDialog->SetFilter(kSaveFileFilter);
  // Goes with the save dialog only; the file to open gets no default extension.
  SaveFileDialog->SetDefaultExt(kSaveDefaultExt);

  // The lambdas capture the form itself. The handlers receive the sender but ignore it.
  OnClick(BrowseSour, [this](QObject* s) { BrowseSourClick(s); });
  OnClick(BrowseDest, [this](QObject* s) { BrowseDestClick(s); });
  OnClick(Start, [this](QObject* s) { StartClick(s); });
  OnClick(bShowINI, [this](QObject* s) { bShowINIClick(s); });
  OnClick(bbAbout, [this](QObject* s) { bbAboutClick(s); });

  Guarded([this] { FormCreate(this); });
}

// Fills the tables that StartClick later uses, so it has to run before the first conversion.
void TMainForm::FormCreate(QObject*) { LoadINIFile(configPath_, tables_, fs_); }

void TMainForm::BrowseSourClick(QObject*) {
  // When Execute returns false the field keeps its text, including anything typed by hand.
  // BrowseDestClick works the same way.
  if (OpenFileDialog->Execute()) edFileSour->setText(OpenFileDialog->FileName());
}

void TMainForm::BrowseDestClick(QObject*) {
  if (SaveFileDialog->Execute()) edFileDest->setText(SaveFileDialog->FileName());
}

void TMainForm::StartClick(QObject*) {
  // A local object is enough, because StartRun uses the face only until it returns.
  QtRunFace face;
  // The texts are read at the moment of the click and turned into bytes of the local encoding;
  // characters which that encoding lacks may be replaced or dropped, so such a file name may not
  // be found.
  StartRun(ToAnsi(edFileSour->text()), ToAnsi(edFileDest->text()), tables_, fs_, face);
}

void TMainForm::bShowINIClick(QObject*) {
  // The viewer is reached through a global pointer; while it is null the click does nothing. The
  // About button follows the same rule.
  if (fShowConfig) fShowConfig->ShowModal();
}

void TMainForm::bbAboutClick(QObject*) {
  if (AboutBox) AboutBox->ShowModal();
}
